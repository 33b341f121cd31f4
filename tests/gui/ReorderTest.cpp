// Reverse, shuffle, sort, duplicate removal and restore through the window.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "FormFixture.h"
#include "Widgets.h"
#include "WorkingLines.h"

using varnopel::TVarnopelForm;
using varnopel::test::named;
using varnopel::test::ScriptedDialogs;
using varnopel::test::WorkingLines;

class ReorderTest : public QObject, varnopel::test::FormFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void init() { resetFixture(); }
  void cleanup() { finishFixture(); }

  void sortsFollowTheSettingsMenu() {
    TVarnopelForm& form = start({write("s.txt", "a10\na2\na1\n")});
    const QString label = named<QLabel>(form, "Label1InFile")->text();
    form.Button7AscendClick();
    QCOMPARE(lines(), QStringList({"a1", "a2", "a10"}));
    QCOMPARE(status(), label + QStringLiteral(" の内容を昇順に整列しました"));
    form.Button8DescendClick();
    QCOMPARE(lines(), QStringList({"a10", "a2", "a1"}));
    QCOMPARE(status(), label + QStringLiteral(" の内容を降順に整列しました"));

    named<QAction>(form, "mmSortDic1")->setChecked(true);
    form.Button7AscendClick();
    QCOMPARE(lines(), QStringList({"a1", "a10", "a2"}));
    named<QAction>(form, "mmSortDic1")->setChecked(false);  // neither item checked: dictionary order
    form.Button8DescendClick();
    QCOMPARE(lines(), QStringList({"a2", "a10", "a1"}));
    QVERIFY(named<QPushButton>(form, "Button7Ascend")->isEnabled());
  }

  void reverseAndShuffleKeepEveryLine() {
    TVarnopelForm& form = start({write("r.txt", "x\ny\nz\n")});
    shell_->progress.clear();
    form.Button6ReverseClick();
    QCOMPARE(lines(), QStringList({"z", "y", "x"}));
    QCOMPARE(shell_->progress.first().value, 1);
    QCOMPARE(shell_->progress.last().value, 2);
    QVERIFY(status().endsWith(QStringLiteral(" の内容を逆順に反転しました")));
    QVERIFY(!named<QPushButton>(form, "Button0Cancel")->isVisible());

    form.seedRandom(1);
    form.Button5RandomClick();
    QStringList shuffled = lines();
    shuffled.sort();
    QCOMPARE(shuffled, QStringList({"x", "y", "z"}));
    QVERIFY(status().endsWith(QStringLiteral(" の内容を乱順に撹拌しました")));
  }

  void duplicateRemovalAndRestore() {
    const QString first = write("d1.txt", "a\nb\na\n");
    const QString second = write("d2.txt", "c\nb\n");
    TVarnopelForm& form = start({first, second});
    const QString label = named<QLabel>(form, "Label1InFile")->text();
    form.Button10CompressClick();
    QCOMPARE(lines(), QStringList({"c", "b", "a"}));
    QCOMPARE(status(), QStringLiteral("重複を除去しました 5 行 - 2 行 = 3 行"));
    QCOMPARE(named<QLabel>(form, "Label1InFile")->text(), label);  // not refreshed by the removal

    // Restore reads the files again in the list's order; a deleted file
    // loses its row with a message.
    QFile::remove(second);
    form.Button9ReloadClick();
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Information),
             QStringList({QStringLiteral("復元できませんでした\r\n") + second +
                          QStringLiteral("\r\nファイルが見つかりません")}));
    QCOMPARE(lines(), QStringList({"a", "b", "a"}));
    QCOMPARE(named<QTreeWidget>(form, "ListView2")->topLevelItemCount(), 1);
    QCOMPARE(named<QLabel>(form, "Label1InFile")->text(), QStringLiteral("3 行 / 1 ファイル (ANSI)"));
    QCOMPARE(status(), QStringLiteral("復元しました"));
  }

  // After the input list was reordered, an operation reads the files in the
  // new order first, so that the split writes what the status claims; a
  // split right after the new order reads them again itself.
  void operationsAfterANewInputOrderReachTheSplit_data() {
    QTest::addColumn<bool>("restoreFirst");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("done");  // the status's end; empty: the split's own
    QTest::addColumn<QByteArray>("written");
    // part10 moved to the top: f e a, then part1's b a, then part2's d c.
    for (bool restore : {false, true}) {
      const char* const tag = restore ? "restore, " : "";
      QTest::addRow("%snone", tag) << restore << "none"
                                   << "" << QByteArray("f\ne\na\nb\na\nd\nc\n");
      QTest::addRow("%sdescending", tag) << restore << "descend"
                                         << " の内容を降順に整列しました" << QByteArray("f\ne\nd\nc\nb\na\na\n");
      QTest::addRow("%sreverse", tag) << restore << "reverse"
                                      << " の内容を逆順に反転しました" << QByteArray("c\nd\na\nb\na\ne\nf\n");
    }
    QTest::addRow("duplicates") << false << "compress"
                                << "" << QByteArray();
  }
  void operationsAfterANewInputOrderReachTheSplit() {
    QFETCH(bool, restoreFirst);
    QFETCH(QString, operation);
    QFETCH(QString, done);
    QFETCH(QByteArray, written);
    TVarnopelForm& form =
        start({write("part1.txt", "b\na\n"), write("part2.txt", "d\nc\n"), write("part10.txt", "f\ne\na\n")});
    QTreeWidget* inputs = named<QTreeWidget>(form, "ListView2");
    inputs->setCurrentItem(inputs->topLevelItem(2));
    form.ToTop2Click();
    QVERIFY(form.inputOrderChanged());
    if (restoreFirst) {
      form.Button9ReloadClick();
      QVERIFY(!form.inputOrderChanged());
    }
    const QString label = named<QLabel>(form, "Label1InFile")->text();
    if (operation == "descend") form.Button8DescendClick();
    if (operation == "reverse") form.Button6ReverseClick();
    if (operation == "compress") form.Button10CompressClick();
    if (!done.isEmpty()) QCOMPARE(status(), label + done);
    if (operation != "none") QVERIFY(!form.inputOrderChanged());

    form.Button3ExecClick();
    QVERIFY(status().endsWith(QStringLiteral(" ファイルに分割出力しました")));
    QVERIFY(!form.inputOrderChanged());
    const QString input = named<QLineEdit>(form, "Edit1InFile")->text();
    const QByteArray out = read(input.mid(input.lastIndexOf('/') + 1).replace(".txt", "-1.txt"));
    if (operation == "compress") {
      QCOMPARE(out.count("a\n"), 1);  // the removal was not undone by reading the files again
      QCOMPARE(out.size(), 12);
    } else {
      QCOMPARE(out, written);
    }
    // What was written is what the window holds.
    QCOMPARE(lines().join('\n') + '\n', QString::fromLatin1(out));
  }

  void cancelledRemovalLeavesTheListAsItWas() {
    QByteArray many;
    for (int i = 0; i < 400000; ++i) many += QByteArray::number(i % 1000) + '\n';
    TVarnopelForm& form = start({write("many.txt", many)});
    QTimer clicker;
    connect(&clicker, &QTimer::timeout, named<QPushButton>(form, "Button0Cancel"), [&] {
      if (named<QPushButton>(form, "Button0Cancel")->isVisible()) named<QPushButton>(form, "Button0Cancel")->click();
    });
    clicker.start(0);
    form.Pump().setIntervalMs(0);  // pump at every clock check, so Cancel is surely seen
    form.Button10CompressClick();
    clicker.stop();
    QCOMPARE(status(), QStringLiteral("重複の除去を打切りました"));
    QCOMPARE(form.session().lineCount(), int64_t(400000));
    QCOMPARE(WorkingLines(form)[1001].left(1), QStringLiteral("1"));
  }

  // Past the memory budget the reorderings go through temporary files, the
  // window pumping its events meanwhile; a Cancel leaves the list as it was,
  // and the split writes what the reordering left.
  void reorderingsPastTheBudget() {
    QByteArray many;
    for (int i = 0; i < 300000; ++i) many += QByteArray::number((i * 7) % 1000) + '\n';
    TVarnopelForm& form = start({write("many.txt", many)});
    form.session().setReorderMemory(1);
    QTemporaryDir temp;
    form.session().setTempFolder(QFile::encodeName(temp.path()).toStdString());

    QTimer clicker;
    connect(&clicker, &QTimer::timeout, named<QPushButton>(form, "Button0Cancel"), [&] {
      if (named<QPushButton>(form, "Button0Cancel")->isVisible()) named<QPushButton>(form, "Button0Cancel")->click();
    });
    clicker.start(0);
    form.Button7AscendClick();
    clicker.stop();
    QCOMPARE(status(), QStringLiteral("並べ替えを打切りました"));
    QCOMPARE(form.session().lineCount(), int64_t(300000));
    QCOMPARE(WorkingLines(form)[1], QStringLiteral("7"));
    QVERIFY(named<QPushButton>(form, "Button7Ascend")->isEnabled());

    // Reversed where the lines lie, then reordered from there.
    form.Button6ReverseClick();
    QVERIFY(status().endsWith(QStringLiteral(" の内容を逆順に反転しました")));
    QCOMPARE(WorkingLines(form)[0], QStringLiteral("993"));
    form.Button10CompressClick();
    QCOMPARE(status(), QStringLiteral("重複を除去しました 300,000 行 - 299,000 行 = 1,000 行"));
    form.Button7AscendClick();
    QVERIFY(status().endsWith(QStringLiteral(" の内容を昇順に整列しました")));
    form.Button3ExecClick();
    QByteArray sorted;
    for (int i = 0; i < 1000; ++i) sorted += QByteArray::number(i) + "\n";
    QCOMPARE(read("many-1.txt"), sorted);
    QVERIFY(QDir(temp.path()).isEmpty());
  }
};

QTEST_MAIN(ReorderTest)
#include "ReorderTest.moc"
