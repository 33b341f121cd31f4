// The bytes a split writes in each output encoding chosen in the settings
// menu, header included.
#include <QAction>
#include <QCheckBox>
#include <QLocale>
#include <QTest>

#include "FormFixture.h"
#include "Widgets.h"

using varnopel::NumberBox;
using varnopel::test::named;

// init runs resetFixture before every test function and every data row, and cleanup runs
// finishFixture after each, so every row starts from its own fixture state.
class OutputEncodingBytesTest : public QObject, varnopel::test::FormFixture {
  Q_OBJECT

 private slots:
  // Pins the default locale to US English once for the whole run, so any text the window formats
  // through QLocale comes out the same on every machine.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void init() { resetFixture(); }
  void cleanup() { finishFixture(); }

  // 見 / あ / い read as Shift_JIS, 見 the header: both files get it.
  void writtenBytes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // The "same" row expects exactly the bytes of the "sjis" row: the dropped list is Shift_JIS,
    // so keeping the input's encoding leaves the bytes as they were read.
    QTest::newRow("same") << "mmSameCP1" << QByteArray("\x8c\xa9\r\n\x82\xa0\r\n")
                          << QByteArray("\x8c\xa9\r\n\x82\xa2\r\n");
    QTest::newRow("utf8") << "mmUtf8Out1" << QByteArray("\xe8\xa6\x8b\r\n\xe3\x81\x82\r\n")
                          << QByteArray("\xe8\xa6\x8b\r\n\xe3\x81\x84\r\n");
    QTest::newRow("utf8 bom") << "mmUtf8BomOut1" << QByteArray("\xef\xbb\xbf\xe8\xa6\x8b\r\n\xe3\x81\x82\r\n")
                              << QByteArray("\xef\xbb\xbf\xe8\xa6\x8b\r\n\xe3\x81\x84\r\n");
    QTest::newRow("sjis") << "mmSjisOut1" << QByteArray("\x8c\xa9\r\n\x82\xa0\r\n")
                          << QByteArray("\x8c\xa9\r\n\x82\xa2\r\n");
    QTest::newRow("eucjp") << "mmEucJpOut1" << QByteArray("\xb8\xab\r\n\xa4\xa2\r\n")
                           << QByteArray("\xb8\xab\r\n\xa4\xa4\r\n");
    QTest::newRow("jis") << "mmJisOut1" << QByteArray("\x1b$B8+\x1b(B\r\n\x1b$B$\"\x1b(B\r\n")
                         << QByteArray("\x1b$B8+\x1b(B\r\n\x1b$B$$\x1b(B\r\n");
    // The explicit length of 14 is needed because these literals contain NUL bytes, and without it
    // QByteArray would stop at the first zero byte.
    QTest::newRow("utf16le") << "mmUtf16LEOut1" << QByteArray("\xff\xfe\x8b\x89\r\0\n\0\x42\x30\r\0\n\0", 14)
                             << QByteArray("\xff\xfe\x8b\x89\r\0\n\0\x44\x30\r\0\n\0", 14);
  }
  void writtenBytes() {
    QFETCH(QString, name);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    // The settings file is written before start so the window reads HeaderLine=1 as it is created;
    // the first input line then heads both output files.
    write(QStringLiteral("settings.ini"), "[OPTION]\r\nHeaderLine=1\r\n\r\n");
    start().WMDropFiles({write(QStringLiteral("list.txt"), "\x8c\xa9\r\n\x82\xa0\r\n\x82\xa2\r\n")});
    // The row's item name is turned into a Latin-1 C string because named looks the action up by
    // its object name given that way; every name here is ASCII.
    named<QAction>(*form_, name.toLatin1().constData())->trigger();
    named<NumberBox>(*form_, "NumberBox1Files")->setValue(2);
    form_->Button3ExecClick();
    QCOMPARE(read(QStringLiteral("list-1.txt")), first);
    QCOMPARE(read(QStringLiteral("list-2.txt")), second);
  }

  // Without a choice, UTF-8 is written with a mark as before; UTF-8 drops it.
  void utf8InputMark() {
    start().WMDropFiles({write(QStringLiteral("list.txt"), "\xe3\x81\x82\n")});
    form_->Button3ExecClick();
    // With no encoding chosen, the same-as-input default still adds the UTF-8 mark and keeps the
    // input's LF line breaks.
    QCOMPARE(read(QStringLiteral("list-1.txt")), QByteArray("\xef\xbb\xbf\xe3\x81\x82\n"));
    named<QAction>(*form_, "mmUtf8Out1")->trigger();
    // Overwrite is checked so that the second Execute replaces the list-1.txt that the first one
    // wrote.
    named<QCheckBox>(*form_, "CheckBox2OverWrite")->setChecked(true);
    form_->Button3ExecClick();
    QCOMPARE(read(QStringLiteral("list-1.txt")), QByteArray("\xe3\x81\x82\n"));
  }
};

QTEST_MAIN(OutputEncodingBytesTest)
#include "OutputEncodingBytesTest.moc"
