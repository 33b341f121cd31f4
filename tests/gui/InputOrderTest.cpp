// Order of the input list: header sorts with their captions, the four move
// items, and the flag that makes the next restore or split read the files
// again in the new order.
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "FakeShellServices.h"
#include "ScriptedDialogs.h"
#include "Widgets.h"
#include "WorkingLines.h"
#include "app/TVarnopelForm.h"

using varnopel::TVarnopelForm;
using varnopel::test::FakeShellServices;
using varnopel::test::named;
using varnopel::test::ScriptedDialogs;
using varnopel::test::WorkingLines;

// Each test builds its own form through start. Cleanup destroys it and then requires that every
// scripted dialog answer was used.
class InputOrderTest : public QObject {
  Q_OBJECT

 private:
  // Shared with the form as its dialog source. It is replaced in init, so answers queued by one
  // test never reach the next.
  std::shared_ptr<ScriptedDialogs> dialogs_;
  // Owned here. Each start replaces any earlier form, and cleanup resets it before the pending
  // answers are counted.
  std::unique_ptr<TVarnopelForm> form_;
  // One folder for the whole run. The settings paths and restoreReadsTheNewOrder's input files all
  // live inside it.
  QTemporaryDir temp_;

  // A started window whose input list holds `rows` (path, count text).
  TVarnopelForm& start(const QList<QStringList>& rows) {
    // A new window on every call, with fake shell services and this test's scripted dialogs.
    form_ = std::make_unique<TVarnopelForm>(dialogs_, std::make_shared<FakeShellServices>());
    // Both settings paths point into an "absent" folder the test never creates, so no stored
    // settings are found there.
    form_->setSettingsPaths(temp_.filePath(QStringLiteral("absent/varnopel.ini")),
                            temp_.filePath(QStringLiteral("absent.ini")));
    form_->FormCreate({});
    // Rows are added after FormCreate and straight into the widget. No file is read, and the count
    // column holds exactly the given text.
    for (const QStringList& row : rows) new QTreeWidgetItem(named<QTreeWidget>(*form_, "ListView2"), row);
    // As a load leaves them.
    named<QTabWidget>(*form_, "PageControl1")->setEnabled(true);
    named<QTreeWidget>(*form_, "ListView2")->setEnabled(true);
    named<QTreeWidget>(*form_, "ListView1")->setEnabled(true);
    return *form_;
  }

  // Texts of one column, top to bottom. For rows {"1","10"},{"2","20"}, column 1 gives
  // {"10","20"}.
  static QStringList column(const QTreeWidget* list, int index) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(index);
    return texts;
  }
  // Both header captions, where the sort mark appears: after the name caption, or before the count
  // caption.
  static QStringList captions(const QTreeWidget* list) {
    return {list->headerItem()->text(0), list->headerItem()->text(1)};
  }
  // Section 0 is the file name column and section 1 the count column.
  void clickHeader(int section) {
    QHeaderView* header = named<QTreeWidget>(*form_, "ListView2")->header();
    // Through the header's own signal, as a mouse click arrives.
    emit header->sectionClicked(section);
  }

 private slots:
  void initTestCase() {
    // Fixes the digit grouping of "1,000" and the locale-dependent name order, whatever the
    // machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Checked once, before any test builds paths inside it.
    QVERIFY(temp_.isValid());
  }
  void init() { dialogs_ = std::make_shared<ScriptedDialogs>(); }
  void cleanup() {
    form_.reset();
    // A test that queues an answer the form never asks for fails here.
    QCOMPARE(dialogs_->pending(), size_t(0));
  }

  // The counts carry grouping commas, so the sort must be numeric: "1,000" follows "999" when
  // ascending, though as text it would come first.
  void countColumnBothDirections() {
    TVarnopelForm& form = start({{"/d/a.txt", "1,000"}, {"/d/b.txt", "999"}, {"/d/c.txt", "12"}});
    // Row 1, "/d/b.txt", is selected before sorting so the selection can be followed to its new
    // place.
    named<QTreeWidget>(form, "ListView2")->setCurrentItem(named<QTreeWidget>(form, "ListView2")->topLevelItem(1));
    // A freshly started form has nothing to reorder.
    QVERIFY(!form.inputOrderChanged());

    // The first click on a column sorts it ascending.
    clickHeader(1);
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 1), QStringList({"12", "999", "1,000"}));
    QCOMPARE(captions(named<QTreeWidget>(form, "ListView2")), QStringList({"ファイル名", "∧ 行数"}));
    QVERIFY(form.inputOrderChanged());
    // The selected row stays selected wherever it went.
    QCOMPARE(named<QTreeWidget>(form, "ListView2")->selectedItems().value(0)->text(0), QStringLiteral("/d/b.txt"));

    // A second click on the same column reverses the direction.
    clickHeader(1);
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 1), QStringList({"1,000", "999", "12"}));
    QCOMPARE(captions(named<QTreeWidget>(form, "ListView2")), QStringList({"ファイル名", "∨ 行数"}));
    QCOMPARE(form.inputSortState(), -2);
    // The output list keeps its captions.
    QCOMPARE(captions(named<QTreeWidget>(form, "ListView1")), QStringList({"ファイル名", "行数"}));
  }

  void nameThenCount() {
    // The rows are chosen so that code-point order, with "A" before "a", differs from the locale's
    // order.
    TVarnopelForm& form = start({{"/d/b.txt", "3"}, {"/d/A.txt", "1"}, {"/d/a.txt", "2"}});
    clickHeader(0);
    // The locale's order, not the code points' ("A" < "a" < "b").
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 0), QStringList({"/d/a.txt", "/d/A.txt", "/d/b.txt"}));
    QCOMPARE(captions(named<QTreeWidget>(form, "ListView2")), QStringList({"ファイル名 ∧", "行数"}));
    // The second click on the name column gives the exact reverse.
    clickHeader(0);
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 0), QStringList({"/d/b.txt", "/d/A.txt", "/d/a.txt"}));
    QCOMPARE(captions(named<QTreeWidget>(form, "ListView2")), QStringList({"ファイル名 ∨", "行数"}));
    // Another column starts ascending.
    clickHeader(1);
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 1), QStringList({"1", "2", "3"}));
    QCOMPARE(captions(named<QTreeWidget>(form, "ListView2")), QStringList({"ファイル名", "∧ 行数"}));
  }

  // Rows the comparison cannot separate keep the order they stand in, in
  // both directions.
  void equalCountsKeepTheirOrder() {
    // Three rows share count 5 in the order x, y, w. Ascending, z comes first and the three keep
    // x, y, w. Descending, they still read x, y, w before z, so the descending result is not the
    // ascending one reversed.
    TVarnopelForm& form = start({{"/x", "5"}, {"/y", "5"}, {"/z", "1"}, {"/w", "5"}});
    clickHeader(1);
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 0), QStringList({"/z", "/x", "/y", "/w"}));
    clickHeader(1);
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 0), QStringList({"/x", "/y", "/w", "/z"}));
  }

  void moves_data() {
    // Each row gives an action's object name, the row selected beforehand, the expected name order
    // and the index expected to be selected afterwards.
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("second to the top") << "ToTop2" << 1 << QStringList({"2", "1", "3"}) << 0;
    QTest::newRow("first to the bottom") << "ToBottom2" << 0 << QStringList({"2", "3", "1"}) << 2;
    QTest::newRow("last up") << "ToUpper2" << 2 << QStringList({"1", "3", "2"}) << 1;
    QTest::newRow("first down") << "ToLower2" << 0 << QStringList({"2", "1", "3"}) << 1;
    // The edge cases: a move that cannot happen leaves the order unchanged, yet still sets the
    // flag checked at the end.
    QTest::newRow("top stays at the top") << "ToTop2" << 0 << QStringList({"1", "2", "3"}) << 0;
    QTest::newRow("last cannot go down") << "ToLower2" << 2 << QStringList({"1", "2", "3"}) << 2;
  }
  void moves() {
    QFETCH(QString, item);
    QFETCH(int, selected);
    QFETCH(QStringList, order);
    QFETCH(int, selectedAfter);
    // Single-digit names let the expected counts be built by appending "0".
    TVarnopelForm& form = start({{"1", "10"}, {"2", "20"}, {"3", "30"}});
    form.show();
    // The window must be shown and active, or the focus check at the end could never pass.
    QVERIFY(QTest::qWaitForWindowActive(&form, 5000));
    named<QTreeWidget>(form, "ListView2")
        ->setCurrentItem(named<QTreeWidget>(form, "ListView2")->topLevelItem(selected));
    // Focus is moved away from the list, so the final focus check proves the move hands focus back
    // to it.
    named<QLineEdit>(form, "Edit1InFile")->setFocus();

    // The action is looked up by object name from the data row.
    form.findChild<QAction*>(item)->trigger();
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 0), order);
    // Each row moved whole: row "n" still counts n0 lines.
    QStringList counts;
    // For order {"2","1","3"}, this gives {"20","10","30"}.
    for (const QString& name : order) counts << name + u'0';
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 1), counts);
    // Exactly one row stays selected, at the expected index, and it is also the current item.
    QCOMPARE(named<QTreeWidget>(form, "ListView2")->selectedItems().size(), 1);
    QCOMPARE(named<QTreeWidget>(form, "ListView2")
                 ->indexOfTopLevelItem(named<QTreeWidget>(form, "ListView2")->selectedItems()[0]),
             selectedAfter);
    QCOMPARE(named<QTreeWidget>(form, "ListView2")->currentItem(),
             named<QTreeWidget>(form, "ListView2")->selectedItems()[0]);
    // Focus may arrive through the event loop, so the check is retried for up to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(named<QTreeWidget>(form, "ListView2")->hasFocus(), 5000);
    // Set whether or not anything moved.
    QVERIFY(form.inputOrderChanged());
  }

  // The line list follows the new order only at the restore, which clears
  // the flag; a later load through the dialog keeps the header marks.
  void restoreReadsTheNewOrder() {
    // Starts empty so that the files arrive through the open dialog.
    TVarnopelForm& form = start({});
    QStringList paths;
    // a, b and c hold 1000, 999 and 12 lines, each line being the name plus its number. "c1" is
    // therefore the first line of c.txt.
    for (const auto& [name, lines] : {std::pair{"a", 1000}, std::pair{"b", 999}, std::pair{"c", 12}}) {
      const QString path = temp_.filePath(QString::fromLatin1(name) + QStringLiteral(".txt"));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      for (int i = 1; i <= lines; ++i) file.write(QByteArray(name) + QByteArray::number(i) + "\n");
      paths << path;
    }
    // Only an open-files answer is queued, since with an empty list no clearing question is
    // expected.
    dialogs_->queueOpenFiles(paths);
    form.Button1InFileClick();
    // Loaded in the order picked, with the counts shown grouped.
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 1), QStringList({"1,000", "999", "12"}));

    clickHeader(1);
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 1), QStringList({"12", "999", "1,000"}));
    // Sorting the list alone leaves the working lines as loaded, still starting with a.txt.
    QCOMPARE(WorkingLines(form)[0], QStringLiteral("a1"));
    // The reload reads the files again in the list's order: c, b, a.
    form.Button9ReloadClick();
    // 12 + 999 + 1000 = 2011.
    QCOMPARE(form.session().lineCount(), int64_t(2011));
    QCOMPARE(WorkingLines(form)[0], QStringLiteral("c1"));
    // c.txt fills indices 0 to 11, so b.txt starts at 12 and a.txt at 12 + 999 = 1011.
    QCOMPARE(WorkingLines(form)[12], QStringLiteral("b1"));
    QCOMPARE(WorkingLines(form)[1011], QStringLiteral("a1"));
    // The working list is in the new order now: nothing is left to read.
    QVERIFY(!form.inputOrderChanged());

    // Yes clears the existing set before the new files are added.
    dialogs_->queueYesNoCancel(varnopel::Dialogs::Answer::Yes);
    dialogs_->queueOpenFiles({paths[2], paths[0]});
    form.Button1InFileClick();
    // Picked as c then a, but listed as a then c. The new set is not ordered by the ascending
    // count mark that stays in the header, which would put c (12 lines) first.
    QCOMPARE(column(named<QTreeWidget>(form, "ListView2"), 0), QStringList({paths[0], paths[2]}));
    QCOMPARE(captions(named<QTreeWidget>(form, "ListView2")), QStringList({"ファイル名", "∧ 行数"}));
    QVERIFY(!form.inputOrderChanged());
  }

  // On the output list a move keeps the row's check mark and leaves the
  // input order flag alone.
  void moveOnOutputList() {
    // Starts empty. The output rows are added directly, all checked.
    TVarnopelForm& form = start({});
    for (const char* name : {"/o-1.txt", "/o-2.txt", "/o-3.txt"}) {
      auto* row = new QTreeWidgetItem(named<QTreeWidget>(form, "ListView1"), {QString::fromLatin1(name), QString()});
      row->setCheckState(0, Qt::Checked);
    }
    // Only the middle row is unchecked, so its mark can be traced through the move.
    named<QTreeWidget>(form, "ListView1")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // With the output tab in front, the same move action works on ListView1.
    named<QTabWidget>(form, "PageControl1")->setCurrentWidget(named<QWidget>(form, "tsWriteOut1"));
    named<QTreeWidget>(form, "ListView1")->setCurrentItem(named<QTreeWidget>(form, "ListView1")->topLevelItem(1));

    named<QAction>(form, "ToBottom2")->trigger();
    QCOMPARE(column(named<QTreeWidget>(form, "ListView1"), 0), QStringList({"/o-1.txt", "/o-3.txt", "/o-2.txt"}));
    // The unchecked row went to the bottom, and the row that moved up into index 1 is still
    // checked.
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItem(2)->checkState(0), Qt::Unchecked);
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItem(1)->checkState(0), Qt::Checked);
    QVERIFY(!form.inputOrderChanged());
  }
};

// Builds the application and runs every private slot as a test.
QTEST_MAIN(InputOrderTest)
#include "InputOrderTest.moc"
