// The settings menu's output encoding, header line and CSV records: the
// items, the settings file, and what a split does with them.
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "FormFixture.h"
#include "Widgets.h"
#include "app/SettingsFile.h"
#include "decoding/CodePage.h"

using varnopel::NumberBox;
using varnopel::SettingsFile;
using varnopel::SplitSession;
using varnopel::TVarnopelForm;
using varnopel::test::named;
using varnopel::test::ScriptedDialogs;
namespace cp = varnopel::cp;

namespace {

const char* const kEncodingItems[] = {"mmSameCP1",   "mmUtf8Out1", "mmUtf8BomOut1", "mmSjisOut1",
                                      "mmEucJpOut1", "mmJisOut1",  "mmUtf16LEOut1"};

}  // namespace

class OutputOptionsTest : public QObject, varnopel::test::FormFixture {
  Q_OBJECT

 private:
  QAction* item(const char* name) const { return named<QAction>(*form_, name); }
  QString totals() const { return named<QLabel>(*form_, "Label1InFile")->text(); }
  QStringList inputCounts() const {
    QStringList counts;
    const auto* list = named<QTreeWidget>(*form_, "ListView2");
    for (int i = 0; i < list->topLevelItemCount(); ++i) counts << list->topLevelItem(i)->text(1);
    return counts;
  }
  QString checkedEncoding() const {
    QString checked;
    for (const char* name : kEncodingItems)
      if (item(name)->isChecked()) checked += QString::fromLatin1(name);
    return checked;
  }

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void init() { resetFixture(); }
  void cleanup() { finishFixture(); }

  // The three parts follow the line breaks, in this order and wording; one
  // encoding is always chosen, the input's by default.
  void menuItemsAndDefaults() {
    start();
    QStringList after;
    bool seen = false;
    for (QAction* action : named<QMenu>(*form_, "Option1")->actions()) {
      if (action->objectName() == QStringLiteral("N7")) break;
      if (seen) after << action->objectName() + u'=' + action->text();
      if (action->objectName() == QStringLiteral("mmLF1")) seen = true;
    }
    QCOMPARE(after, QStringList({
                        "N9=",
                        "mmSameCP1=入力と同じ文字コードで出力(&I)",
                        "mmUtf8Out1=UTF-8 で出力(&8)",
                        "mmUtf8BomOut1=UTF-8 (BOM付き) で出力(&B)",
                        "mmSjisOut1=Shift_JIS で出力(&J)",
                        "mmEucJpOut1=EUC-JP で出力(&E)",
                        "mmJisOut1=JIS で出力(&O)",
                        "mmUtf16LEOut1=UTF-16LE で出力(&U)",
                        "N10=",
                        "mmHeader1=先頭行を見出しとして各ファイルに付ける(&H)",
                        "mmCsv1=CSVの行（引用符内の改行を含む）単位で分割(&V)",
                    }));
    QCOMPARE(checkedEncoding(), QStringLiteral("mmSameCP1"));
    QVERIFY(item("mmHeader1")->isCheckable() && !item("mmHeader1")->isChecked());
    QVERIFY(item("mmCsv1")->isCheckable() && !item("mmCsv1")->isChecked());

    item("mmEucJpOut1")->trigger();
    QCOMPARE(checkedEncoding(), QStringLiteral("mmEucJpOut1"));
    item("mmEucJpOut1")->trigger();  // choosing it again keeps it
    QCOMPARE(checkedEncoding(), QStringLiteral("mmEucJpOut1"));
  }

  // Every choice is written at close and read back at the next start.
  void settingsRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("extras");  // header and CSV checked too
    const char* const values[] = {"same", "utf8", "utf8-bom", "sjis", "eucjp", "jis", "utf16le"};
    for (size_t i = 0; i < std::size(kEncodingItems); ++i)
      QTest::newRow(kEncodingItems[i]) << kEncodingItems[i] << values[i] << (i % 2 == 1);
  }
  void settingsRoundTrip() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, extras);
    start();
    item(name.toLatin1().constData())->trigger();
    item("mmHeader1")->setChecked(extras);
    item("mmCsv1")->setChecked(extras);
    QVERIFY(form_->close());
    SettingsFile ini;
    QVERIFY(ini.load(temp_->filePath(QStringLiteral("settings.ini"))));
    QCOMPARE(ini.readString(QStringLiteral("OPTION"), QStringLiteral("OutputEncoding"), QString()), value);
    QCOMPARE(ini.readBool(QStringLiteral("OPTION"), QStringLiteral("HeaderLine"), !extras), extras);
    QCOMPARE(ini.readBool(QStringLiteral("OPTION"), QStringLiteral("CsvRecords"), !extras), extras);

    start();
    QCOMPARE(checkedEncoding(), name);
    QCOMPARE(item("mmHeader1")->isChecked(), extras);
    QCOMPARE(item("mmCsv1")->isChecked(), extras);
    QCOMPARE(form_->session().csv(), extras);
  }

  // Files from before these keys, and values nobody wrote, give the defaults.
  void settingsWithoutOrWithUnknownValues_data() {
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("old file") << QByteArray("SortDic=1") << "mmSameCP1";
    QTest::newRow("unknown name") << QByteArray("OutputEncoding=latin9\r\nHeaderLine=yes") << "mmSameCP1";
    QTest::newRow("any case, blanks") << QByteArray("outputencoding= UTF8-BOM \r\nCsvRecords=0x0") << "mmUtf8BomOut1";
  }
  void settingsWithoutOrWithUnknownValues() {
    QFETCH(QByteArray, option);
    QFETCH(QString, encoding);
    write(QStringLiteral("settings.ini"), "[OPTION]\r\n" + option + "\r\n\r\n");
    start();
    QCOMPARE(checkedEncoding(), encoding);
    QVERIFY(!item("mmHeader1")->isChecked());
    QVERIFY(!item("mmCsv1")->isChecked());
  }

  // The header stays out of every count and reordering and heads every
  // file, whether the run reads the files again or holds the lines.
  void headerOnEveryFile() {
    write(QStringLiteral("settings.ini"), "[OPTION]\r\nHeaderLine=1\r\n\r\n");
    start().WMDropFiles({write(QStringLiteral("list.txt"), "id\r\n3\r\n1\r\n4\r\n2\r\n5\r\n")});
    QCOMPARE(totals(), QStringLiteral("見出し + 5 行 / 1 ファイル (ANSI)"));
    QCOMPARE(form_->session().lineCount(), int64_t(5));
    named<NumberBox>(*form_, "NumberBox1Files")->setValue(2);
    QCOMPARE(named<QLabel>(*form_, "label1Files")->text(), QStringLiteral("3 行 x 2 ファイル"));
    QCOMPARE(named<QTreeWidget>(*form_, "ListView1")->topLevelItemCount(), 2);

    form_->Button3ExecClick();
    QCOMPARE(read(QStringLiteral("list-1.txt")), QByteArray("id\r\n3\r\n1\r\n4\r\n"));
    QCOMPARE(read(QStringLiteral("list-2.txt")), QByteArray("id\r\n2\r\n5\r\n"));

    form_->Button8DescendClick();
    QCOMPARE(lines(), QStringList({"5", "4", "3", "2", "1"}));
    dialogs_->queueOverwrite(varnopel::Dialogs::Answer::YesToAll);
    form_->Button3ExecClick();
    QCOMPARE(read(QStringLiteral("list-1.txt")), QByteArray("id\r\n5\r\n4\r\n3\r\n"));
    QCOMPARE(read(QStringLiteral("list-2.txt")), QByteArray("id\r\n2\r\n1\r\n"));
    QVERIFY2(status().startsWith(QStringLiteral("見出し + 5 行 / 1 ファイル (ANSI) を 2 ファイルに分割出力しました")),
             qPrintable(status()));

    // A restore reads the files again: the header is taken once more.
    form_->Button9ReloadClick();
    QCOMPARE(lines(), QStringList({"3", "1", "4", "2", "5"}));
    form_->Button7AscendClick();
    QCOMPARE(lines(), QStringList({"1", "2", "3", "4", "5"}));
  }

  // Files added to those in hand keep the header of the first; a header
  // equal to a line is not a duplicate of it.
  void headerWithAddedFilesAndDuplicates() {
    write(QStringLiteral("settings.ini"), "[OPTION]\r\nHeaderLine=1\r\n\r\n");
    start().WMDropFiles({write(QStringLiteral("a.txt"), "id\r\nx\r\n")});
    dialogs_->queueYesNoCancel(varnopel::Dialogs::Answer::No);
    dialogs_->queueOpenFiles({write(QStringLiteral("b.txt"), "id\r\nx\r\ny\r\n")});
    form_->Button1InFileClick();
    QCOMPARE(lines(), QStringList({"x", "id", "x", "y"}));
    form_->Button10CompressClick();
    QStringList kept = lines();
    kept.sort();
    QCOMPARE(kept, QStringList({"id", "x", "y"}));
    form_->Button3ExecClick();
    const QByteArray written = read(QStringLiteral("b-1.txt"));
    QVERIFY2(written.startsWith("id\r\n") && written.count("\r\n") == 4, written.constData());
  }

  // Switching the header on or off reads the inputs again in the list's
  // order: earlier reorderings are undone and the counts follow.
  void headerSwitchedAfterLoading() {
    start().WMDropFiles({write(QStringLiteral("list.txt"), "id\r\nb\r\na\r\n")});
    form_->Button7AscendClick();
    QCOMPARE(lines(), QStringList({"a", "b", "id"}));

    item("mmHeader1")->trigger();
    QCOMPARE(lines(), QStringList({"b", "a"}));
    QCOMPARE(totals(), QStringLiteral("見出し + 2 行 / 1 ファイル (ANSI)"));
    QCOMPARE(status(), QStringLiteral("先頭行を見出しとして各ファイルに付けます（入力を読み直しました）"));
    QCOMPARE(named<QTreeWidget>(*form_, "ListView2")->topLevelItemCount(), 1);

    item("mmHeader1")->trigger();
    QCOMPARE(lines(), QStringList({"id", "b", "a"}));
    QCOMPARE(totals(), QStringLiteral("3 行 / 1 ファイル (ANSI)"));
  }

  // Read as CSV, a quoted line break stays inside its record, which is
  // counted, sorted and written whole; switching reads the inputs again.
  void csvRecords() {
    write(QStringLiteral("settings.ini"), "[OPTION]\r\nCsvRecords=1\r\n\r\n");
    const QByteArray csv = "name,note\r\nb,\"two\r\nlines\"\r\na,one\r\n";
    start().WMDropFiles({write(QStringLiteral("list.csv"), csv)});
    QCOMPARE(totals(), QStringLiteral("3 行 (CSV) / 1 ファイル (ANSI)"));
    QCOMPARE(inputCounts(), QStringList({"3"}));
    QCOMPARE(lines(), QStringList({"name,note", "b,\"two\r\nlines\"", "a,one"}));

    item("mmHeader1")->trigger();
    QCOMPARE(totals(), QStringLiteral("見出し + 2 行 (CSV) / 1 ファイル (ANSI)"));
    form_->Button7AscendClick();
    named<NumberBox>(*form_, "NumberBox1Files")->setValue(2);
    form_->Button3ExecClick();
    QCOMPARE(read(QStringLiteral("list-1.csv")), QByteArray("name,note\r\na,one\r\n"));
    QCOMPARE(read(QStringLiteral("list-2.csv")), QByteArray("name,note\r\nb,\"two\r\nlines\"\r\n"));

    item("mmCsv1")->trigger();
    QVERIFY(!form_->session().csv());
    QCOMPARE(totals(), QStringLiteral("見出し + 3 行 / 1 ファイル (ANSI)"));
    QCOMPARE(inputCounts(), QStringList({"4"}));
    QCOMPARE(status(), QStringLiteral("改行ごとの行単位で分割します（入力を読み直しました）"));
  }

  // The choice reaches the session at Execute; the status names the
  // output's encoding when it is not the input's.
  void encodingReachesTheSession_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("note");
    using Mark = SplitSession::Mark;
    QTest::newRow("same") << "mmSameCP1" << SplitSession::kInputCodePage << int(Mark::Default) << "";
    QTest::newRow("utf8") << "mmUtf8Out1" << cp::Utf8 << int(Mark::Without) << " (文字コード UTF-8)";
    QTest::newRow("utf8 bom") << "mmUtf8BomOut1" << cp::Utf8Bom << int(Mark::With) << " (文字コード UTF-8 BOM付き)";
    QTest::newRow("sjis, as the input") << "mmSjisOut1" << cp::ShiftJis << int(Mark::Default) << "";
    QTest::newRow("eucjp") << "mmEucJpOut1" << cp::EucJp << int(Mark::Default) << " (文字コード EUC-JP)";
    QTest::newRow("jis") << "mmJisOut1" << cp::Jis << int(Mark::Default) << " (文字コード JIS)";
    QTest::newRow("utf16le") << "mmUtf16LEOut1" << cp::Utf16LE << int(Mark::With) << " (文字コード UTF-16LE)";
  }
  void encodingReachesTheSession() {
    QFETCH(QString, name);
    QFETCH(int, codePage);
    QFETCH(int, mark);
    QFETCH(QString, note);
    start().WMDropFiles({write(QStringLiteral("list.txt"), "\x82\xa0\r\n\x82\xa2\r\n")});  // あ い in Shift_JIS
    QCOMPARE(form_->session().codePage(), cp::ShiftJis);
    item(name.toLatin1().constData())->trigger();
    form_->Button3ExecClick();
    const int32_t expected = codePage == SplitSession::kInputCodePage ? cp::ShiftJis : codePage;
    QCOMPARE(form_->session().outputCodePage(), expected);
    QCOMPARE(int(form_->session().outputMark()), mark);
    QCOMPARE(status(), QStringLiteral("2 行 / 1 ファイル (SJIS) を 1 ファイルに分割出力しました") + note);
    // The totals keep naming the input's code page.
    QCOMPARE(totals(), QStringLiteral("2 行 / 1 ファイル (SJIS)"));
  }

  // A character the chosen encoding cannot hold is asked about first, in
  // the output's name; No writes nothing.
  void unwritableCharacterAsked() {
    start().WMDropFiles({write(QStringLiteral("list.txt"), "caf\xc3\xa9\n")});  // café in UTF-8
    item("mmSjisOut1")->trigger();
    dialogs_->queueQuestion(false);
    form_->Button3ExecClick();
    const QString asked = dialogs_->texts(ScriptedDialogs::Kind::Question).value(0);
    QVERIFY2(asked.startsWith(QStringLiteral("出力の文字コード (SJIS) で書けない文字が 1 個あります。")),
             qPrintable(asked));
    QVERIFY(asked.contains(QStringLiteral("「é」(U+00E9)")));
    QCOMPARE(read(QStringLiteral("list-1.txt")), QByteArray("<missing>"));
  }
};

QTEST_MAIN(OutputOptionsTest)
#include "OutputOptionsTest.moc"
