// Execute from end to end through the window, and the open-folder button.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "FormFixture.h"
#include "Widgets.h"

using varnopel::Dialogs;
using varnopel::NumberBox;
using varnopel::TVarnopelForm;
using varnopel::test::named;
using varnopel::test::ScriptedDialogs;

// start, write, read, status, form_, dialogs_, shell_ and temp_ come from FormFixture. The tests
// use read's result "<missing>" to mean that a file does not exist.
class SplitExecTest : public QObject, varnopel::test::FormFixture {
  Q_OBJECT

 private:
  // Loads through a drop, as a user would, so that the output list is built.
  TVarnopelForm& load(const QStringList& paths) {
    // A drop builds the output list, whereas a command-line start does not (see
    // commandLineLoadBuildsTheMissingRows).
    start().WMDropFiles(paths);
    return *form_;
  }
  // Column 1 of each output row holds the count shown for that file. It is empty for a file that
  // was skipped.
  static QStringList counts(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(1);
    return out;
  }

  // Ten one-letter lines, each ending in CRLF.
  const QByteArray kTen = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n";

 private slots:
  // Pins the default locale so that any numbers formatted in the status or in boxes do not depend
  // on the machine running the test.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  // Each test function starts from a fresh fixture, and cleanup finishes it, so no window is
  // carried from one function to the next.
  void init() { resetFixture(); }
  void cleanup() { finishFixture(); }

  // Ten lines over three files gives blocks of ceil(10/3) = 4 lines, so the files hold 4, 4 and 2
  // lines: a to d, e to h, and i and j.
  void blocksAndDealtOut() {
    TVarnopelForm& form = load({write("list.txt", kTen)});
    named<NumberBox>(form, "NumberBox1Files")->setValue(3);
    form.Button3ExecClick();
    QCOMPARE(read("list-1.txt"), QByteArray("a\r\nb\r\nc\r\nd\r\n"));
    QCOMPARE(read("list-3.txt"), QByteArray("i\r\nj\r\n"));
    QCOMPARE(counts(named<QTreeWidget>(form, "ListView1")), QStringList({"4", "4", "2"}));
    QCOMPARE(status(), QStringLiteral("10 行 / 1 ファイル (ANSI) を 3 ファイルに分割出力しました"));
    // After the run the window is idle again: Execute is enabled and Cancel is hidden.
    QVERIFY(named<QPushButton>(form, "Button3Exec")->isEnabled());
    QVERIFY(!named<QPushButton>(form, "Button0Cancel")->isVisible());

    // Dealing sends line k to file ((k-1) mod 3)+1, so file 1 gets a, d, g and j, and file 2 gets
    // b, e and h. mmLF1 turns every break into LF.
    named<QCheckBox>(form, "CheckBox3Distribute")->setChecked(true);
    named<QAction>(form, "mmLF1")->setChecked(true);
    // list-1.txt already exists from the first run, so the first write is asked about. YesToAll
    // ticks the overwrite box, as checked below, and no further answer is queued.
    dialogs_->queueOverwrite(Dialogs::Answer::YesToAll);
    form.Button3ExecClick();
    // The path is followed directly by the question, with no break between them.
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Overwrite).value(0),
             QStringLiteral("ファイルは既に存在します\r\n") + temp_->filePath("list-1.txt") +
                 QStringLiteral("上書きしますか？"));
    QVERIFY(named<QCheckBox>(form, "CheckBox2OverWrite")->isChecked());
    QCOMPARE(read("list-1.txt"), QByteArray("a\nd\ng\nj\n"));
    QCOMPARE(read("list-2.txt"), QByteArray("b\ne\nh\n"));
    QVERIFY(status().endsWith(QStringLiteral("ファイルに振分け出力しました")));
  }

  // list-1.txt and list-2.txt exist before the run, and one answer is queued for each.
  void overwriteNoAndCancel() {
    TVarnopelForm& form = load({write("list.txt", kTen)});
    named<NumberBox>(form, "NumberBox1Files")->setValue(3);
    write("list-1.txt", "old1");
    write("list-2.txt", "old2");
    dialogs_->queueOverwrite(Dialogs::Answer::No);
    dialogs_->queueOverwrite(Dialogs::Answer::Yes);
    form.Button3ExecClick();
    QCOMPARE(read("list-1.txt"), QByteArray("old1"));
    QCOMPARE(read("list-2.txt"), QByteArray("e\r\nf\r\ng\r\nh\r\n"));
    // No keeps "old1" and leaves list-1's count empty. Yes writes e to h into list-2.txt.
    // list-3.txt, with two lines, gets no queued answer.
    QCOMPARE(counts(named<QTreeWidget>(form, "ListView1")), QStringList({"", "4", "2"}));

    // Second run: list-1 gets Yes and list-2 gets Cancel. Cancel stops the run before list-2 is
    // replaced and before list-3 (removed here) is written, and the status reports the run as
    // stopped.
    write("list-2.txt", "old2");
    QFile::remove(temp_->filePath("list-3.txt"));
    dialogs_->queueOverwrite(Dialogs::Answer::Yes);
    dialogs_->queueOverwrite(Dialogs::Answer::Cancel);
    form.Button3ExecClick();
    QCOMPARE(read("list-2.txt"), QByteArray("old2"));
    QCOMPARE(read("list-3.txt"), QByteArray("<missing>"));
    QCOMPARE(status(), QStringLiteral("list.txt の処理を打切りました"));
  }

  // A dangling symbolic link at an output name is asked about like a file,
  // and a Yes replaces the link itself.
  void aDanglingLinkIsAskedAboutAndReplaced() {
    // The link's target does not exist, so a check that follows links would find no file at
    // list-1.txt.
    TVarnopelForm& form = load({write("list.txt", kTen)});
    const QString link = temp_->filePath("list-1.txt");
    QVERIFY(QFile::link(temp_->filePath("nowhere.txt"), link));
    dialogs_->queueOverwrite(Dialogs::Answer::No);
    form.Button3ExecClick();
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Overwrite),
             QStringList({QStringLiteral("ファイルは既に存在します\r\n") + link + QStringLiteral("上書きしますか？")}));
    // No leaves the link as it was.
    QVERIFY(QFileInfo(link).isSymLink());

    dialogs_->queueOverwrite(Dialogs::Answer::Yes);
    form.Button3ExecClick();
    QVERIFY(!QFileInfo(link).isSymLink());
    // The whole input lands in list-1.txt, one output file with the window's starting count.
    QCOMPARE(read("list-1.txt"), kTen);
    // The Yes replaced the link itself: the data was not written through it to the target.
    QVERIFY(!QFileInfo::exists(temp_->filePath("nowhere.txt")));
  }

  // Seven files from ten lines gives blocks of ceil(10/7) = 2, so files 1 to 5 hold two lines each
  // and files 6 and 7 hold none.
  void uncheckedRowsAndManyFiles() {
    TVarnopelForm& form = load({write("list.txt", kTen)});
    named<NumberBox>(form, "NumberBox1Files")->setValue(7);
    named<QTreeWidget>(form, "ListView1")->topLevelItem(5)->setCheckState(0, Qt::Unchecked);
    form.Button3ExecClick();
    QCOMPARE(counts(named<QTreeWidget>(form, "ListView1")), QStringList({"2", "2", "2", "2", "2", "0", "0"}));
    // The sixth row was unchecked, so list-6.txt is not written. list-7.txt is written as an empty
    // file.
    QCOMPARE(read("list-6.txt"), QByteArray("<missing>"));
    QCOMPARE(read("list-7.txt"), QByteArray());

    // Seventeen files: the list starts empty and gains a row per written file,
    // and a second run appends after the first.
    named<QRadioButton>(form, "RadioButton2Lines")->setChecked(true);
    named<NumberBox>(form, "NumberBox2Lines")->setValue(1);
    named<NumberBox>(form, "NumberBox1Files")->setValue(10);
    named<QCheckBox>(form, "CheckBox2OverWrite")->setChecked(true);
    const QByteArray many = QByteArray("x\n").repeated(17);
    // The first window is destroyed and a new one is loaded with the seventeen-line file.
    form_.reset();
    TVarnopelForm& second = load({write("many.txt", many)});
    named<NumberBox>(second, "NumberBox2Lines")->setValue(1);
    // When splitting by lines, the output list starts empty, and one row is added for each file
    // written.
    QCOMPARE(named<QTreeWidget>(second, "ListView1")->topLevelItemCount(), 0);
    second.Button3ExecClick();
    QCOMPARE(named<QTreeWidget>(second, "ListView1")->topLevelItemCount(), 17);
    // Row 16 is the seventeenth file, and its number is not padded.
    QVERIFY(named<QTreeWidget>(second, "ListView1")->topLevelItem(16)->text(0).endsWith(QStringLiteral("many-17.txt")));
    // The box is ticked so that the second run replaces many-1 to many-17 without asking. The list
    // then grows from 17 rows to 34.
    named<QCheckBox>(second, "CheckBox2OverWrite")->setChecked(true);
    second.Button3ExecClick();
    QCOMPARE(named<QTreeWidget>(second, "ListView1")->topLevelItemCount(), 34);
  }

  // For each input the output differs in only one way: UTF-8 without a mark gains the EF BB BF
  // mark. The UTF-16 file, with its mark and CRLF, and the Shift_JIS file come out byte for byte
  // as they went in.
  void encodingsOfTheInput() {
    struct Case {
      const char* name;
      QByteArray input;
      QByteArray output;
    } cases[] = {
        {"utf8.txt", "\xE3\x81\x82\n\xE3\x81\x84\n", "\xEF\xBB\xBF\xE3\x81\x82\n\xE3\x81\x84\n"},
        {"utf16.txt",
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0",
                    8),
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0",
                    8)},
        {"sjis.txt", "\x82\xA0\r\n", "\x82\xA0\r\n"},
    };
    for (const Case& c : cases) {
      TVarnopelForm& form = load({write(c.name, c.input)});
      form.Button3ExecClick();
      const QString out = QString::fromLatin1(c.name).replace(".txt", "-1.txt");
      QCOMPARE(read(out), c.output);
    }
    // The Shift_JIS input is loaded last, so the session ends on code page 932.
    QCOMPARE(form_->session().codePage(), 932);
  }

  // Joined inputs whose characters the last one's code page cannot hold:
  // the window asks first; No writes nothing, Yes writes them replaced.
  void charactersTheOutputCannotHoldAreAskedAbout() {
    // a1 is UTF-8 and holds "é" and "€". a2 is Shift_JIS, and its code page decides the output,
    // which cannot hold those two characters.
    TVarnopelForm& form = load({write("a1.txt", "caf\xC3\xA9 \xE2\x82\xAC\n"), write("a2.txt", "\x82\xA0\r\n")});
    dialogs_->queueQuestion(false);
    form.Button3ExecClick();
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Question).value(0),
             QStringLiteral("出力の文字コード (SJIS) で書けない文字が 2 個あります。\r\n最初は a1.txt の 1 "
                            "行目の「é」(U+00E9) です。\r\n\r\n代替文字に置き換えて書き出しますか？\r\n（いいえ: "
                            "何も書き出しません）"));
    // No writes nothing, and the status reports a2.txt's processing as stopped.
    QCOMPARE(read("a2-1.txt"), QByteArray("<missing>"));
    QCOMPARE(status(), QStringLiteral("a2.txt の処理を打切りました"));
    QVERIFY(named<QPushButton>(form, "Button3Exec")->isEnabled());

    dialogs_->queueQuestion(true);
    form.Button3ExecClick();
    // Each character that cannot be held becomes the two bytes FC FC. a1's LF is written as CRLF
    // like the rest of the output.
    QCOMPARE(read("a2-1.txt"), QByteArray("caf\xFC\xFC \xFC\xFC\r\n\x82\xA0\r\n"));
  }

  // ToTop2Click moves the current row, p2, to the top, and the joined output follows that order.
  void reorderedInputsAreReadAgain() {
    TVarnopelForm& form = load({write("p1.txt", "one\n"), write("p2.txt", "two\n")});
    // The user moved the second file to the top.
    QTreeWidget* inputs = named<QTreeWidget>(form, "ListView2");
    inputs->setCurrentItem(inputs->topLevelItem(1));
    form.ToTop2Click();
    form.Button3ExecClick();
    QCOMPARE(read("p2-1.txt"), QByteArray("two\none\n"));
    // Read in the new order: the next split need not read them again.
    QVERIFY(!form.inputOrderChanged());
  }

  // The lines stay in the file until Execute: a file changed since it was
  // loaded is read again, and the status says so.
  void anInputChangedOnDiskIsReadAgain() {
    TVarnopelForm& form = load({write("list.txt", kTen)});
    named<NumberBox>(form, "NumberBox1Files")->setValue(2);
    write("list.txt", "new1\r\nnew2\r\nnew3\r\n");
    form.Button3ExecClick();
    QCOMPARE(read("list-1.txt"), QByteArray("new1\r\nnew2\r\n"));
    QCOMPARE(read("list-2.txt"), QByteArray("new3\r\n"));
    QVERIFY2(status().endsWith(QStringLiteral("（変更されていた入力を読み直しました）")), qPrintable(status()));
  }

  // A command-line start fills the input list, but the output list stays empty until Execute adds
  // one row for each file written.
  void commandLineLoadBuildsTheMissingRows() {
    start({write("cl.txt", kTen)});
    QCOMPARE(named<QTreeWidget>(*form_, "ListView1")->topLevelItemCount(), 0);
    form_->Button3ExecClick();
    QCOMPARE(read("cl-1.txt"), kTen);
    QCOMPARE(counts(named<QTreeWidget>(*form_, "ListView1")), QStringList({"10"}));
  }

  // Paths typed relative to the starting folder are made full, so that
  // the output folder is known and Execute writes.
  void relativeCommandLinePathsAreMadeFull() {
    write("data.csv", kTen);
    QDir(temp_->path()).mkdir(QStringLiteral("sub"));
    // The working folder is changed only for the start and restored at once, so later functions
    // are not affected. The expected folder is read back from currentPath, so it is in the form
    // the process reports for this folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(temp_->path()));
    const QString folder = QDir::currentPath();
    // "sub/../data.csv" is resolved against the working folder and cleaned to folder/data.csv.
    start({QStringLiteral("sub/../data.csv")});
    QDir::setCurrent(before);

    const QString full = folder + QStringLiteral("/data.csv");
    QCOMPARE(named<QTreeWidget>(*form_, "ListView2")->topLevelItem(0)->text(0), full);
    QCOMPARE(named<QLineEdit>(*form_, "Edit1InFile")->text(), full);
    QCOMPARE(named<QLineEdit>(*form_, "Edit2OutFolder")->text(), folder + QStringLiteral("/"));
    // Ten lines over two files gives five lines each.
    named<NumberBox>(*form_, "NumberBox1Files")->setValue(2);
    form_->Button3ExecClick();
    QCOMPARE(read("data-1.csv"), QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\n"));
    QCOMPARE(read("data-2.csv"), QByteArray("f\r\ng\r\nh\r\ni\r\nj\r\n"));
    // Every row shows its whole path as a tooltip, where the column elides it.
    QCOMPARE(named<QTreeWidget>(*form_, "ListView2")->topLevelItem(0)->toolTip(0), full);
    // Row 1 is list-2's output row, whose tooltip is its text.
    QTreeWidgetItem* written = named<QTreeWidget>(*form_, "ListView1")->topLevelItem(1);
    QCOMPARE(written->toolTip(0), written->text(0));
  }

  // The output folder does not exist, so creating the first file fails.
  void aFailedCreateEndsTheRunCleanly() {
    TVarnopelForm& form = load({write("list.txt", kTen)});
    named<QCheckBox>(form, "CheckBox1SameFolder")->setChecked(false);
    const QString gone = temp_->filePath("gone");
    named<QLineEdit>(form, "Edit2OutFolder")->setText(gone);
    named<NumberBox>(form, "NumberBox1Files")->setValue(2);
    form.Button3ExecClick();
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Error).value(0),
             QStringLiteral("ファイル \"") + gone +
                 QStringLiteral("/list-1.txt\" を作成できません。ファイルが見つかりません."));
    // Every control is back to idle after the failure: Execute and the count box are enabled,
    // Cancel is hidden, and the window is not busy.
    QCOMPARE(status(), QStringLiteral("list.txt の処理を打切りました"));
    QVERIFY(named<QPushButton>(form, "Button3Exec")->isEnabled());
    QVERIFY(named<NumberBox>(form, "NumberBox1Files")->isEnabled());
    QVERIFY(!named<QPushButton>(form, "Button0Cancel")->isVisible());
    QVERIFY(!form.IsBusy());
  }

  void emptyListWritesNothing() {
    TVarnopelForm& form = load({write("empty.txt", "")});
    form.Button3ExecClick();
    QCOMPARE(status(), QStringLiteral("分割する行がありません"));
    QCOMPARE(read("empty-1.txt"), QByteArray("<missing>"));
  }

  // Before Execute the planned file is not on disk, so its folder is opened; section drops the
  // file name. After Execute the file exists and is shown as an item.
  void openFolderButton() {
    TVarnopelForm& form = load({write("list.txt", kTen)});
    form.Button4OpenClick();  // one planned file, not written yet: its folder opens
    QCOMPARE(shell_->opened, QStringList({temp_->filePath("list-1.txt").section('/', 0, -2)}));
    form.Button3ExecClick();
    form.Button4OpenClick();
    QCOMPARE(shell_->shownItems.value(0), QStringList({temp_->filePath("list-1.txt")}));
  }

  void windowAndCommandLineAgree() {
    // UTF-8 without a mark, mixed breaks, no final break and ten files: the
    // window writes the mark, one break throughout and unpadded numbers,
    // which the command line gives when asked.
    const QByteArray lines = "5\n3\r\n10\n1\n7\n2\n9\n\xe3\x81\x82\n\xe3\x81\x84\n\xe3\x81\x86";
    // Both modes are tried: block splitting, then dealing.
    for (bool deal : {false, true}) {
      // Each mode writes its command-line output to a fresh folder.
      QTemporaryDir cliOut;
      TVarnopelForm& form = load({write("agree.txt", lines)});
      named<NumberBox>(form, "NumberBox1Files")->setValue(10);
      named<QCheckBox>(form, "CheckBox3Distribute")->setChecked(deal);
      // The second pass writes the same agree-*.txt names again, so overwriting is ticked to avoid
      // the question.
      named<QCheckBox>(form, "CheckBox2OverWrite")->setChecked(true);
      form.Button3ExecClick();
      // "--eol same", "--digits 1" and "--encoding utf8-bom" ask the command line for what the
      // window does: one break throughout, unpadded numbers and a mark.
      QStringList args{temp_->filePath("agree.txt"),
                       "--files",
                       "10",
                       "--out",
                       cliOut.path(),
                       "--quiet",
                       "--eol",
                       "same",
                       "--digits",
                       "1",
                       "--encoding",
                       "utf8-bom"};
      if (deal) args << "--deal";
      // The program path comes from VARNOPEL_SPLIT_PROGRAM, and the program must exit with 0.
      QCOMPARE(QProcess::execute(QStringLiteral(VARNOPEL_SPLIT_PROGRAM), args), 0);
      // Ten lines over ten files gives one line each. Files agree-1 to agree-10 are compared byte
      // for byte.
      for (int k = 1; k <= 10; ++k) {
        QFile cli(cliOut.filePath(QStringLiteral("agree-%1.txt").arg(k)));
        QVERIFY(cli.open(QIODevice::ReadOnly));
        QCOMPARE(read(QStringLiteral("agree-%1.txt").arg(k)), cli.readAll());
      }
    }
  }
};

// The .moc include is needed because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(SplitExecTest)
#include "SplitExecTest.moc"
