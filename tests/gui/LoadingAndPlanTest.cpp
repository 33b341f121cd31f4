// Loading input files by dialog, drop and command line; the split plan and
// its output list; the busy state's Cancel and close refusal.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

#include "FormFixture.h"
#include "Widgets.h"
#include "WorkingLines.h"
#include "app/OperationScope.h"

using varnopel::Dialogs;
using varnopel::NumberBox;
using varnopel::TVarnopelForm;
using varnopel::test::named;
using varnopel::test::ScriptedDialogs;
using varnopel::test::WorkingLines;

// Builds on FormFixture's start, form_, dialogs_, temp_ and status. init and cleanup bracket each
// test with resetFixture and finishFixture.
class LoadingAndPlanTest : public QObject, varnopel::test::FormFixture {
  Q_OBJECT

 private:
  // A file of `lines` lines named `name` in the temporary folder.
  QString file(const QString& name, int lines) {
    // Lines end in CR LF and read "name i". For example, file("a2.txt", 3) writes "a2.txt 0" to
    // "a2.txt 2".
    const QString path = temp_->filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < lines; ++i) f.write(QStringLiteral("%1 %2\r\n").arg(name).arg(i).toUtf8());
    return path;
  }

  // Texts of one column, top to bottom.
  static QStringList rows(QTreeWidget* list, int column = 0) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
  }
  QStringList names(QTreeWidget* list) {
    QStringList out;
    // Keeps only what follows the last '/', so the temporary folder's path stays out of the
    // comparisons.
    for (const QString& path : rows(list)) out << path.mid(path.lastIndexOf('/') + 1);
    return out;
  }

  // What the user sees of the controls that follow the input set: texts,
  // values, ranges, checks and which of them can be used.
  QStringList looks() const {
    // Each entry reads "objectName on|off value", in findChildren order. Two snapshots of the same
    // form therefore compare control by control.
    QStringList seen;
    const auto state = [&seen](const QWidget* w, const QString& what) {
      seen << w->objectName() + (w->isEnabled() ? " on " : " off ") + what;
    };
    for (const QWidget* w : named<QWidget>(*form_, "GridPanel1")->findChildren<QWidget*>()) {
      // Unnamed children are left out.
      if (w->objectName().isEmpty()) continue;
      if (auto* label = qobject_cast<const QLabel*>(w)) state(w, label->text());
      else if (auto* box = qobject_cast<const QSpinBox*>(w))
        state(w, QStringLiteral("%1 in %2..%3").arg(box->value()).arg(box->minimum()).arg(box->maximum()));
      else if (auto* button = qobject_cast<const QAbstractButton*>(w)) state(w, button->isChecked() ? "x" : "-");
      else if (auto* edit = qobject_cast<const QLineEdit*>(w)) state(w, edit->text());
    }
    // For both lists, only the row count is recorded.
    for (const char* list : {"ListView2", "ListView1"})
      state(named<QTreeWidget>(*form_, list), QString::number(named<QTreeWidget>(*form_, list)->topLevelItemCount()));
    // For the tab control, only whether it is enabled.
    state(named<QWidget>(*form_, "PageControl1"), QString());
    return seen;
  }

 private slots:
  // Fixes digit grouping such as "1,000" in the expected texts.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void init() { resetFixture(); }
  void cleanup() { finishFixture(); }

  void dialogRoadLoadsAppendsAndCancels() {
    TVarnopelForm& form = start();
    // Picked as a10 then a2, but listed a2 before a10: the digits are compared as numbers. The
    // total is 3 + 2 = 5 lines.
    dialogs_->queueOpenFiles({file("a10.txt", 2), file("a2.txt", 3)});
    form.Button1InFileClick();
    QCOMPARE(names(named<QTreeWidget>(form, "ListView2")), QStringList({"a2.txt", "a10.txt"}));
    QCOMPARE(rows(named<QTreeWidget>(form, "ListView2"), 1), QStringList({"3", "2"}));
    QCOMPARE(form.session().lineCount(), int64_t(5));
    QCOMPARE(WorkingLines(form)[0].left(8), QStringLiteral("a2.txt 0"));
    QCOMPARE(named<QLabel>(form, "Label1InFile")->text(), QStringLiteral("5 行 / 2 ファイル (ANSI)"));
    // The status names a10.txt, the last file in the list.
    QCOMPARE(status(), QStringLiteral("a10.txt を読込みました"));
    // The output folder shows the input files' folder with a trailing '/'.
    QCOMPARE(named<QLineEdit>(form, "Edit2OutFolder")->text(), temp_->path() + "/");
    // The plan for one file is listed, checked, and the input tab stays in front.
    QCOMPARE(names(named<QTreeWidget>(form, "ListView1")), QStringList({"a10-1.txt"}));
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItem(0)->checkState(0), Qt::Checked);
    QCOMPARE(named<QTabWidget>(form, "PageControl1")->currentWidget(), named<QWidget>(form, "tsReadIn2"));

    // No: the new file is appended to the set.
    dialogs_->queueYesNoCancel(Dialogs::Answer::No);
    // b.txt adds 4 lines, giving 5 + 4 = 9 lines in 3 files.
    dialogs_->queueOpenFiles({file("b.txt", 4)});
    form.Button1InFileClick();
    // The clearing question counts the files already in the set.
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::YesNoCancel).last(),
             QStringLiteral("既存の 2 ファイルをクリアしますか？"));
    QCOMPARE(named<QLabel>(form, "Label1InFile")->text(), QStringLiteral("9 行 / 3 ファイル (ANSI)"));

    // Cancel: nothing changes. Yes then a cancelled dialog: the set is empty.
    dialogs_->queueYesNoCancel(Dialogs::Answer::Cancel);
    // No open-files answer is queued, because after Cancel no file dialog is expected.
    form.Button1InFileClick();
    QCOMPARE(named<QTreeWidget>(form, "ListView2")->topLevelItemCount(), 3);
    dialogs_->queueYesNoCancel(Dialogs::Answer::Yes);
    // An empty answer stands for the dialog being cancelled.
    dialogs_->queueOpenFiles({});
    form.Button1InFileClick();
    QCOMPARE(named<QTreeWidget>(form, "ListView2")->topLevelItemCount(), 0);
    QCOMPARE(form.session().lineCount(), int64_t(0));
    // The input path box is cleared along with the set.
    QCOMPARE(named<QLineEdit>(form, "Edit1InFile")->text(), QString());
  }

  // An input set emptied by 参照 → はい → a cancelled dialog, or left empty
  // by a drop of files that cannot be read, looks as at start: no totals or
  // plan of the files that went.
  void anEmptiedSetLooksAsAtStart() {
    TVarnopelForm& form = start();
    // A snapshot of every control before anything is loaded.
    const QStringList atStart = looks();
    dialogs_->queueOpenFiles({file("a.txt", 3), file("b.txt", 4)});
    form.Button1InFileClick();
    // A load must change at least one control.
    QVERIFY(looks() != atStart);
    dialogs_->queueYesNoCancel(Dialogs::Answer::Yes);
    dialogs_->queueOpenFiles({});
    form.Button1InFileClick();
    // Yes and then a cancelled dialog must bring every control back to its start state.
    QCOMPARE(looks(), atStart);
    QCOMPARE(status(), QString());

    // No and a cancelled dialog: the set and its totals stay, ready to split.
    dialogs_->queueOpenFiles({file("a.txt", 3)});
    form.Button1InFileClick();
    const QStringList loaded = looks();
    dialogs_->queueYesNoCancel(Dialogs::Answer::No);
    dialogs_->queueOpenFiles({});
    form.Button1InFileClick();
    QCOMPARE(looks(), loaded);

    // The dropped path does not exist. The drop replaces the set, nothing is read, and one
    // information message is expected.
    form.WMDropFiles({temp_->filePath("gone.txt")});
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Information).size(), 1);
    QCOMPARE(looks(), atStart);
    QCOMPARE(status(), QStringLiteral("読み込めたファイルはありません"));
  }

  void dropRoadReplacesTheSetInSortedOrder() {
    TVarnopelForm& form = start();
    dialogs_->queueOpenFiles({file("old.txt", 1)});
    form.Button1InFileClick();

    // Created on the heap because the events only point at it. It is deleted once both events are
    // done.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(file("c3.txt", 1)), QUrl::fromLocalFile(file("c1.txt", 2)),
                   QUrl::fromLocalFile(file("c20.txt", 3))});
    // The window must accept the drag before the drop reaches it.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    // The form must accept the drag; otherwise the drop below would test nothing.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    // The drop may be handled through the event loop, so the three rows are awaited for up to 5
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(named<QTreeWidget>(form, "ListView2")->topLevelItemCount(), 3, 5000);
    // Dropped as c3, c1, c20 and listed as c1, c3, c20: digits are compared as numbers.
    QCOMPARE(names(named<QTreeWidget>(form, "ListView2")), QStringList({"c1.txt", "c3.txt", "c20.txt"}));
    QCOMPARE(form.session().lineCount(), int64_t(6));
    QCOMPARE(WorkingLines(form)[5].left(9), QStringLiteral("c20.txt 2"));
    QCOMPARE(status(), QStringLiteral("c20.txtを読込みました"));  // this road's text has no blank
    // The plan lists an output only for the last file, c20.txt.
    QCOMPARE(names(named<QTreeWidget>(form, "ListView1")), QStringList({"c20-1.txt"}));
    delete mime;
  }

  void commandLineRoadLeavesTheOutputListEmpty() {
    const QString a = file("x.txt", 2);
    const QString missing = temp_->filePath("missing.txt");
    // start passes the two paths as the command line. The first exists and the second does not.
    TVarnopelForm& form = start({a, missing});
    // One message joins the heading, the path and the reason with CR LF.
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Information),
             QStringList({QStringLiteral("読み込めませんでした\r\n") + missing +
                          QStringLiteral("\r\nファイルが見つかりません")}));
    QCOMPARE(rows(named<QTreeWidget>(form, "ListView2")), QStringList({a}));
    // Unlike the dialog and drop loads, a command-line load builds no output plan.
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 0);
    // This route's status text gives the totals rather than a file name.
    QCOMPARE(status(), QStringLiteral("2 行 / 1 ファイル (ANSI) を読込みました"));
    QCOMPARE(named<QTabWidget>(form, "PageControl1")->currentWidget(), named<QWidget>(form, "tsReadIn2"));
    // Splitting is still offered, with the empty output list.
    QVERIFY(named<QPushButton>(form, "Button3Exec")->isEnabled());
  }

  void nameOrderFollowsTheSettingsMenu() {
    // Given as a2, a10, a1. By default they are listed as a1, a2, a10.
    const QStringList given{file("a2.txt", 1), file("a10.txt", 1), file("a1.txt", 1)};
    TVarnopelForm& form = start(given);
    QCOMPARE(names(named<QTreeWidget>(form, "ListView2")), QStringList({"a1.txt", "a2.txt", "a10.txt"}));
    // With this menu item checked, names compare character by character, so a10 comes before a2.
    // The drop then reloads the same files in that order.
    named<QAction>(form, "mmSortDic1")->setChecked(true);
    form.WMDropFiles(given);
    QCOMPARE(names(named<QTreeWidget>(form, "ListView2")), QStringList({"a1.txt", "a10.txt", "a2.txt"}));
  }

  void emptyListPlansNothing() {
    // An empty file gives 0 lines and "Unknown" as its encoding.
    TVarnopelForm& form = start({file("empty.txt", 0)});
    QCOMPARE(named<QLabel>(form, "Label1InFile")->text(), QStringLiteral("0 行 / 1 ファイル (Unknown)"));
    QVERIFY(!named<NumberBox>(form, "NumberBox1Files")->isEnabled());
    // Choosing the half mode still plans no output from zero lines.
    named<QRadioButton>(form, "RadioButton3Half")->click();
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 0);
  }

  void planModesOverTenLines() {
    TVarnopelForm& form = start({file("list.txt", 10)});
    named<NumberBox>(form, "NumberBox1Files")->setValue(4);
    // 10 lines over 4 files shows 3 lines each, which is 10 / 4 rounded up.
    QCOMPARE(named<QLabel>(form, "label1Files")->text(), QStringLiteral("3 行 x 4 ファイル"));
    QCOMPARE(names(named<QTreeWidget>(form, "ListView1")),
             QStringList({"list-1.txt", "list-2.txt", "list-3.txt", "list-4.txt"}));
    // Planned rows have no line counts yet.
    QCOMPARE(rows(named<QTreeWidget>(form, "ListView1"), 1), QStringList({"", "", "", ""}));
    QCOMPARE(status(), QStringLiteral("出力ファイル一覧 4行 を作成しました"));
    QCOMPARE(named<QTabWidget>(form, "PageControl1")->currentWidget(), named<QWidget>(form, "tsWriteOut1"));

    // Setting the lines per file selects the lines mode. 10 lines at 3 per file still gives 4
    // files.
    named<NumberBox>(form, "NumberBox2Lines")->setValue(3);
    QVERIFY(named<QRadioButton>(form, "RadioButton2Lines")->isChecked());
    QCOMPARE(named<QLabel>(form, "Label2Lines")->text(), QStringLiteral("3 行 x 4 ファイル"));
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 4);

    // The half mode always plans two files, the first of `half` lines and the second of the rest,
    // even at the edges 0 and 10.
    for (auto [half, label] : {std::pair{3, "3 行 + 7 行"}, {0, "0 行 + 10 行"}, {10, "10 行 + 0 行"}}) {
      named<NumberBox>(form, "NumberBox3Half")->setValue(half);
      QCOMPARE(named<QLabel>(form, "Label25Half")->text(), QString::fromUtf8(label));
      QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 2);
    }

    // Unchecking a row, then any change: every row comes back checked.
    named<NumberBox>(form, "NumberBox1Files")->setValue(2);
    named<QTreeWidget>(form, "ListView1")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    named<NumberBox>(form, "NumberBox1Files")->setValue(3);
    for (int i = 0; i < 3; ++i)
      QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItem(i)->checkState(0), Qt::Checked);
  }

  void sixteenFilesAreListedSeventeenAreNot() {
    TVarnopelForm& form = start({file("big.txt", 20)});
    // 16 files of a 20-line file are listed in full, up to big-16.txt.
    named<NumberBox>(form, "NumberBox1Files")->setValue(16);
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 16);
    QCOMPARE(names(named<QTreeWidget>(form, "ListView1")).last(), QStringLiteral("big-16.txt"));
    named<NumberBox>(form, "NumberBox1Files")->setValue(17);
    // At 17 the list stays empty and no status text is shown.
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 0);
    QCOMPARE(status(), QString());
  }

  void spinStepGrowsWithTheDigits() {
    TVarnopelForm& form = start({file("many.txt", 5000)});
    // A 5000-line file gives a box of at most 4 digits.
    QCOMPARE(named<NumberBox>(form, "NumberBox2Lines")->maxTextLength(), 4);
    // The tested values show the step growing with the digits: 1 at two digits, 10 at three, 100
    // at four.
    for (auto [value, step] : {std::pair{99, 1}, {100, 10}, {999, 10}, {1000, 100}}) {
      named<NumberBox>(form, "NumberBox2Lines")->setValue(value);
      QCOMPARE(named<NumberBox>(form, "NumberBox2Lines")->singleStep(), step);
    }
    named<NumberBox>(form, "NumberBox3Half")->setValue(250);
    // The half box follows the same steps: three digits give 10.
    QCOMPARE(named<NumberBox>(form, "NumberBox3Half")->singleStep(), 10);
  }

  void controlCharactersInThePathAreRefused() {
    TVarnopelForm& form = start({file("ok.txt", 3)});
    // Unchecked, so the folder typed below is used.
    named<QCheckBox>(form, "CheckBox1SameFolder")->setChecked(false);
    // The tab character inside the path is the control character under test.
    named<QLineEdit>(form, "Edit2OutFolder")->setText(QStringLiteral("/tmp/a\tb/"));
    // Changing the file count rebuilds the plan, which checks the output path, shows the error and
    // plans no rows.
    named<NumberBox>(form, "NumberBox1Files")->setValue(2);
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Error).value(0),
             QStringLiteral("パスに無効な文字が含まれています\r\n[/tmp/a\tb/]."));  // full stop added after "]"
    QCOMPARE(status(), QStringLiteral("出力ファイル一覧 0行 を作成しました"));
  }

  void cancelStopsALoopAtItsNextPoll() {
    TVarnopelForm& form = start();
    // While this scope lives, the form counts as busy. The refused close at the end depends on it.
    varnopel::OperationScope operation(form);
    form.ShowCancelButton();
    QVERIFY(named<QPushButton>(form, "Button0Cancel")->isVisible());
    // The timer's click can arrive only while the loop below calls Pump().poll(), so a cancel seen
    // in the loop shows that poll delivers queued events.
    QTimer::singleShot(50, named<QPushButton>(form, "Button0Cancel"), &QPushButton::click);
    QElapsedTimer clock;
    clock.start();
    long long iterations = 0;
    // The 5-second cap ends the loop even if the cancel never comes. The next checks then demand
    // that it came well inside 1 second.
    while (!form.cancelRequested() && clock.elapsed() < 5000) {
      ++iterations;
      form.Pump().poll();
    }
    QVERIFY(form.cancelRequested());
    QVERIFY(clock.elapsed() < 1000);
    // The cancel button hides itself once clicked.
    QVERIFY(!named<QPushButton>(form, "Button0Cancel")->isVisible());
    // While the operation runs, the window refuses to close.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
  }
};

// Builds the application and runs every private slot as a test.
QTEST_MAIN(LoadingAndPlanTest)
#include "LoadingAndPlanTest.moc"
