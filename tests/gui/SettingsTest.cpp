// The settings file: its reading rules, the window's start from it, the
// close question and what a close writes, and the sort-order menu items.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "FakeShellServices.h"
#include "ScriptedDialogs.h"
#include "Widgets.h"
#include "app/SettingsFile.h"
#include "app/TVarnopelForm.h"

using varnopel::SettingsFile;
using varnopel::TVarnopelForm;
using varnopel::test::FakeShellServices;
using varnopel::test::named;
using varnopel::test::ScriptedDialogs;

namespace {

// checkedOptions reports checked names in this array's order, not in the order they were checked,
// so every expected list below follows this order.
const char* const kOptionItems[] = {"mmSortNum1", "mmSortDic1", "mmSameLB1",   "mmCRLF1",
                                    "mmCR1",      "mmLF1",      "CloseQuery1", "SaveStatus1"};

// A file as a close writes it with the state saved, PROGRAM values aside.
const char kSavedFile[] =
    "[PROGRAM]\r\n"
    "Name=Example\r\n"
    "Path=/opt/tools/\r\n"
    "Version=V2.6\r\n"
    "LastClose=2025/04/25 13:05:09\r\n"
    "\r\n"
    "[POSITION]\r\n"
    "Flags=2\r\n"
    "ShowCmd=1\r\n"
    "MaxX=-1\r\n"
    "MaxY=-8\r\n"
    "Left=48\r\n"
    "Top=21\r\n"
    "Right=848\r\n"
    "Bottom=621\r\n"
    "State=0\r\n"
    "\r\n"
    "[OPTION]\r\n"
    "SortNum=0\r\n"
    "SortDic=1\r\n"
    "CloseQuery=1\r\n"
    "SaveStatus=1\r\n"
    "PrevOpenFolder=/home/user/データ/\r\n"
    "PrevSaveFolder=/home/user/out dir/\r\n"
    "LineBreakSame=0\r\n"
    "LineBreakCRLF=0\r\n"
    "LineBreakCR=1\r\n"
    "LineBreakLF=0\r\n"
    "OutputEncoding=eucjp\r\n"
    "HeaderLine=1\r\n"
    "CsvRecords=0\r\n"
    "\r\n";

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 private:
  // The dialogs are shared with each window a test starts, so answers can be queued before a call
  // and the shown texts read afterwards; cleanup fails the test if any queued answer was left
  // unused.
  std::shared_ptr<ScriptedDialogs> dialogs_;
  // Each start() replaces this pointer, which destroys the previous window before the new one
  // reads the settings.
  std::unique_ptr<TVarnopelForm> form_;
  // A new temporary folder for every test and row; both settings paths lie inside it, so no run
  // sees another's file.
  std::unique_ptr<QTemporaryDir> temp_;

  // The primary path lies in folders that do not exist yet; writeFile creates them when a test
  // supplies a file, and otherwise the window meets a missing file.
  QString primaryPath() const { return temp_->filePath(QStringLiteral("config/Quillmoor/varnopel/varnopel.ini")); }
  QString fallbackPath() const { return temp_->filePath(QStringLiteral("bin/varnopel.ini")); }

  // The QVERIFY checks return only from this helper on failure, so the calling test goes on and
  // fails later at its own comparisons.
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, which callers compare like any content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A window started with its settings at the test's own paths.
  TVarnopelForm& start() {
    // Each start gets a new FakeShellServices but the same dialogs, so answers queued before a
    // restart are still consumed by the next window.
    form_ = std::make_unique<TVarnopelForm>(dialogs_, std::make_shared<FakeShellServices>());
    form_->setSettingsPaths(primaryPath(), fallbackPath());
    // The fixed clock makes LastClose predictable; with the US-English locale it is written as
    // "4/25/25 1:05:09 PM".
    form_->setClock([] { return QDateTime(QDate(2025, 4, 25), QTime(13, 5, 9)); });
    // The paths are set before FormCreate so that the start reads the test's file; setting them
    // after start, as two tests below do, affects only what the close writes.
    form_->FormCreate({});
    return *form_;
  }

  QStringList checkedOptions() const {
    QStringList names;
    for (const char* name : kOptionItems)
      if (form_->findChild<QAction*>(QString::fromLatin1(name))->isChecked()) names << QString::fromLatin1(name);
    return names;
  }

  // The lines of a written file, with the PROGRAM values cut off after "=".
  static QStringList linesWithoutProgramValues(const QByteArray& bytes) {
    // Splitting on CRLF leaves one empty string per trailing break, so a file ending in a blank
    // line ends in two empty elements.
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // Elements 1 to 4 are the four entries after the [PROGRAM] line; section keeps the text before
    // the first "=", so "Version=V2.6" becomes "Version=".
    for (int i = 1; i <= 4 && i < lines.size(); ++i) lines[i] = lines[i].section(u'=', 0, 0) + u'=';
    return lines;
  }

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void init() {
    dialogs_ = std::make_shared<ScriptedDialogs>();
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
  }

  // The window is destroyed first, then any queued answer that was never asked for fails the test.
  void cleanup() {
    form_.reset();
    QCOMPARE(dialogs_->pending(), size_t(0));
  }

  // --- The file on its own ---

  void integerValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // 77 is the default
    QTest::newRow("decimal") << "480" << 480;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("hex") << "0x10" << 16;
    QTest::newRow("hex any case") << "0XfF" << 255;
    // Eight hex digits are taken as 32 bits, so a set top bit reads as -1, while nine digits fall
    // back to the default.
    QTest::newRow("hex top bit") << "0xFFFFFFFF" << -1;
    // Any text that is not wholly a decimal number or a 0x-prefixed hex number within 32 bits
    // yields the default, 77 here.
    QTest::newRow("bare 0x") << "0x" << 77;
    QTest::newRow("bad hex digit") << "0x1g" << 77;
    QTest::newRow("too many hex digits") << "0x100000000" << 77;
    QTest::newRow("trailing letters") << "12px" << 77;
    QTest::newRow("text") << "yes" << 77;
    QTest::newRow("empty") << "" << 77;
    QTest::newRow("out of range") << "99999999999" << 77;
  }
  void integerValues() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    SettingsFile ini;
    // parse takes raw bytes, so the row's text is encoded as UTF-8 first.
    ini.parse("[S]\r\nK=" + text.toUtf8() + "\r\n");
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 77), expected);
  }

  void readingRules() {
    SettingsFile ini;
    // 3,000 characters, longer than the 2,047 that readString returns.
    const QByteArray longValue(3000, 'v');
    // The text mixes LF, lone CR and CRLF breaks; "K=x" after a lone CR is still read as its own
    // entry in [Other].
    ini.parse("top=1\n[option]\nSTATE=2\nstate=3\nPath= a b \nLong=" + longValue +
              "\r[Other]\rK=x\r\n[OPTION]\nLate=1\n");
    // Names without regard to case; the first of a repeated key or section.
    QCOMPARE(ini.readInteger(QStringLiteral("OPTION"), QStringLiteral("State"), 0), 2);
    // Late lies in a second section also named OPTION; only the first section of a name is read,
    // so the key is absent.
    QVERIFY(!ini.contains(QStringLiteral("OPTION"), QStringLiteral("Late")));
    // Entries outside a section belong to none.
    QVERIFY(!ini.contains(QString(), QStringLiteral("top")));
    // Strings exactly as written; long ones cut to 2,047 characters.
    QCOMPARE(ini.readString(QStringLiteral("Option"), QStringLiteral("path"), QString()), QStringLiteral(" a b "));
    QCOMPARE(ini.readString(QStringLiteral("Option"), QStringLiteral("Long"), QString()).size(), 2047);
    QCOMPARE(ini.readString(QStringLiteral("other"), QStringLiteral("k"), QString()), QStringLiteral("x"));
    QCOMPARE(ini.readString(QStringLiteral("other"), QStringLiteral("missing"), QStringLiteral("d")),
             QStringLiteral("d"));
    // The first "STATE=2" counts, and readBool treats the nonzero 2 as true.
    QCOMPARE(ini.readBool(QStringLiteral("option"), QStringLiteral("state"), false), true);
  }

  // --- Start ---

  void firstStartUsesDefaults() {
    TVarnopelForm& form = start();
    // Defaults: numeric sort, same line break as the input and saving the state are checked, and
    // the close question is off.
    QCOMPARE(checkedOptions(), QStringList({"mmSortNum1", "mmSameLB1", "SaveStatus1"}));
    QVERIFY(form.previousOpenFolder().isEmpty());
    QVERIFY(form.previousSaveFolder().isEmpty());
    // With no file the window spans from a quarter to three quarters of the screen's width and
    // from a fifth to four fifths of its height; the two-point QRect is inclusive, hence the -1.
    // On 1920x1080: left 480, right 1439, top 216, bottom 863, a 960x648 window.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const int left = screen.width() / 4;
    const int top = screen.height() / 5;
    QCOMPARE(form.geometry(), QRect(QPoint(left, top), QPoint(3 * left - 1, 4 * top - 1)));
    QCOMPARE(form.windowState(), Qt::WindowNoState);
  }

  // The saved file is read back in full and a close writes the same file.
  void savedFileRoundTrip() {
    writeFile(primaryPath(), kSavedFile);
    TVarnopelForm& form = start();
    // SortNum=0 with SortDic=1 checks the dictionary sort, and LineBreakCR=1 checks mmCR1.
    QCOMPARE(checkedOptions(), QStringList({"mmSortDic1", "mmCR1", "CloseQuery1", "SaveStatus1"}));
    QCOMPARE(form.previousOpenFolder(), QStringLiteral("/home/user/データ/"));
    QCOMPARE(form.previousSaveFolder(), QStringLiteral("/home/user/out dir/"));
    // The file dialog and the folder picker open at those folders.
    dialogs_->queueOpenFiles({});
    // An empty answer leaves the open dialog with no files chosen; only the folder it opened at is
    // recorded.
    form.Button1InFileClick();
    dialogs_->queuePickFolder(QString());
    form.Button2OutFolderClick();
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::OpenFiles), QStringList({form.previousOpenFolder()}));
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::PickFolder), QStringList({form.previousSaveFolder()}));
    // Right and Bottom are exclusive edges: Left=48, Right=848 give a width of 800, and Top=21,
    // Bottom=621 a height of 600.
    QCOMPARE(form.geometry(), QRect(48, 21, 800, 600));

    // CloseQuery=1 makes the close ask first; the queued Yes lets it go on and write.
    dialogs_->queueQuestion(true);
    QVERIFY(form.close());
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::Question), QStringList({"終了してよいですか？"}));
    const QByteArray written = readFile(primaryPath());
    // The two files match line by line once PROGRAM values are cut off, since those come from the
    // running program.
    QCOMPARE(linesWithoutProgramValues(written), linesWithoutProgramValues(kSavedFile));
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // Name and Path are the executable's file name and folder, with a trailing slash; Version is
    // kept as read and LastClose comes from the fixed clock.
    QVERIFY(written.startsWith("[PROGRAM]\r\nName=" + program.fileName().toUtf8() +
                               "\r\nPath=" + program.absolutePath().toUtf8() +
                               "/\r\nVersion=V2.6\r\nLastClose=4/25/25 1:05:09 PM\r\n"));
  }

  void optionsRead_data() {
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("neither sort") << QByteArray("SortNum=0\r\nSortDic=0") << QStringList({"mmSameLB1", "SaveStatus1"});
    QTest::newRow("both sorts: the later wins")
        << QByteArray("SortNum=1\r\nSortDic=1") << QStringList({"mmSortDic1", "mmSameLB1", "SaveStatus1"});
    QTest::newRow("no line break") << QByteArray("LineBreakSame=0\r\nLineBreakCRLF=0\r\nLineBreakCR=0\r\nLineBreakLF=0")
                                   << QStringList({"mmSortNum1", "mmSameLB1", "SaveStatus1"});
    QTest::newRow("two line breaks: the later wins")
        << QByteArray("LineBreakCRLF=1\r\nLineBreakLF=1") << QStringList({"mmSortNum1", "mmLF1", "SaveStatus1"});
    // "zero" is not a number, so SortNum keeps its checked default; savestatus=0x0 reads as false
    // and cLOSEqUERY=0x1 as true, names matching without regard to case.
    QTest::newRow("lower-case names, hex, not numbers")
        << QByteArray("sortnum=zero\r\nsavestatus=0x0\r\ncLOSEqUERY=0x1")
        << QStringList({"mmSortNum1", "mmSameLB1", "CloseQuery1"});
  }
  void optionsRead() {
    QFETCH(QByteArray, option);
    QFETCH(QStringList, checked);
    writeFile(primaryPath(), "[OPTION]\r\n" + option + "\r\n\r\n");
    start();
    QCOMPARE(checkedOptions(), checked);
  }

  void placementRead_data() {
    QTest::addColumn<QByteArray>("position");
    QTest::addColumn<QRect>("geometry");  // null: only the size is known
    QTest::addColumn<int>("state");
    // 0x190 is 400 and 0x294 is 660; the missing Right gives the default width of 800, and the
    // height is 660 - 20 = 640.
    QTest::newRow("hex left, default right")
        << QByteArray("Left=0x190\r\nTop=20\r\nBottom=0x294") << QRect(400, 20, 800, 640) << int(Qt::WindowNoState);
    QTest::newRow("maximised") << QByteArray("Left=10\r\nTop=20\r\nRight=810\r\nBottom=620\r\nState=2")
                               << QRect(10, 20, 800, 600) << int(Qt::WindowMaximized);
    QTest::newRow("minimised") << QByteArray("Left=10\r\nTop=20\r\nRight=810\r\nBottom=620\r\nstate=1")
                               << QRect(10, 20, 800, 600) << int(Qt::WindowMinimized);
    // A State value other than 1 or 2 gives a normal window.
    QTest::newRow("unknown state") << QByteArray("Left=10\r\nTop=20\r\nRight=810\r\nBottom=620\r\nState=7")
                                   << QRect(10, 20, 800, 600) << int(Qt::WindowNoState);
    // Far off every screen only the 800x600 size is kept, and the window is put inside the
    // available area.
    QTest::newRow("off every screen") << QByteArray("Left=30000\r\nTop=-30000\r\nRight=30800\r\nBottom=-29400")
                                      << QRect() << int(Qt::WindowNoState);
    // Saved on a bigger screen: partly off this one, the whole window comes back.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Builds a POSITION block for an 800x600 window whose top-left corner is at the given point.
    const auto edges = [](int left, int top) {
      return QStringLiteral("Left=%1\r\nTop=%2\r\nRight=%3\r\nBottom=%4")
          .arg(left)
          .arg(top)
          .arg(left + 800)
          .arg(top + 600)
          .toLatin1();
    };
    QTest::newRow("bottom below the screen") << edges(10, area.height() - 100) << QRect() << int(Qt::WindowNoState);
    QTest::newRow("right beyond the screen") << edges(area.width() - 50, 20) << QRect() << int(Qt::WindowNoState);
    QTest::newRow("left of the screen") << edges(-750, 20) << QRect() << int(Qt::WindowNoState);
  }
  void placementRead() {
    QFETCH(QByteArray, position);
    QFETCH(QRect, geometry);
    QFETCH(int, state);
    writeFile(primaryPath(), "[POSITION]\r\n" + position + "\r\n\r\n");
    TVarnopelForm& form = start();
    QCOMPARE(int(form.windowState()), state);
    // Null rows check only that the saved size survives and that the whole window lies inside the
    // available area.
    if (!geometry.isNull()) {
      QCOMPARE(form.geometry(), geometry);
    } else {
      QCOMPARE(form.geometry().size(), QSize(800, 600));
      QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(form.geometry()));
    }
  }

  // A window saved on a larger screen, or with its top at or above the
  // screen's edge, comes back inside this screen's free area with room for
  // its title bar above it.
  void placementKeepsTheTitleBarOnScreen_data() {
    QTest::addColumn<QRect>("saved");  // as Left, Top, Right, Bottom give it
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("larger than the screen") << QRect(0, 0, area.width() + 800, area.height() + 600);
    QTest::newRow("as high as the screen") << QRect(40, 0, 800, area.height());
    QTest::newRow("top at the edge") << QRect(40, 0, 800, 600);
    QTest::newRow("title bar above the screen") << QRect(40, -300, 800, 600);
  }
  void placementKeepsTheTitleBarOnScreen() {
    QFETCH(QRect, saved);
    // Right and Bottom are written as left + width and top + height, matching the exclusive edges
    // that the reading expects.
    writeFile(primaryPath(), QStringLiteral("[POSITION]\r\nLeft=%1\r\nTop=%2\r\nRight=%3\r\nBottom=%4\r\n\r\n")
                                 .arg(saved.left())
                                 .arg(saved.top())
                                 .arg(saved.left() + saved.width())
                                 .arg(saved.top() + saved.height())
                                 .toLatin1());
    TVarnopelForm& form = start();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect shown = form.geometry();
    // At least 16 pixels must remain between the top of the available area and the window's top,
    // for its title bar.
    QVERIFY2(shown.top() - area.top() >= 16, qPrintable(QStringLiteral("top at %1").arg(shown.top())));
    QVERIFY(area.contains(shown));
    // The saved left is kept unless the window would stick out on the right; then its right edge
    // meets the area's. With the area's right at 1919 and a width of 800, the left is at most
    // 1120.
    QCOMPARE(shown.left(), std::min(saved.left(), area.right() + 1 - shown.width()));
    // The size is checked only when the saved height leaves 100 pixels to spare; taller windows
    // may come back shorter.
    if (saved.height() < area.height() - 100) QCOMPARE(shown.size(), saved.size());
  }

  // A saved size below what the captions need gives the window at its smallest.
  void tooSmallPlacementGivesTheSmallestWindow() {
    writeFile(primaryPath(), "[POSITION]\r\nLeft=10\r\nTop=20\r\nRight=110\r\nBottom=70\r\n\r\n");
    TVarnopelForm& form = start();
    QVERIFY(form.minimumWidth() > 100 && form.minimumHeight() > 50);
    // The saved position is kept and the size becomes the window's minimum.
    QCOMPARE(form.geometry(), QRect(QPoint(10, 20), form.minimumSize()));
  }

  void fallbackReadThenRealFileWritten() {
    // Only the file beside the program exists, so the start reads that one.
    writeFile(fallbackPath(), "[OPTION]\r\nSortDic=1\r\n\r\n");
    start();
    QCOMPARE(checkedOptions(), QStringList({"mmSortDic1", "mmSameLB1", "SaveStatus1"}));
    QVERIFY(form_->close());
    // The close writes the primary file and leaves the fallback byte for byte as it was.
    QVERIFY(readFile(primaryPath()).contains("SortDic=1\r\n"));
    QCOMPARE(readFile(fallbackPath()), QByteArray("[OPTION]\r\nSortDic=1\r\n\r\n"));

    // From now on the real file answers, whatever the one beside the program says.
    writeFile(fallbackPath(), "[OPTION]\r\nSortDic=0\r\nCloseQuery=1\r\n\r\n");
    // Now that the primary file exists, the fallback's SortDic=0 and CloseQuery=1 are ignored.
    start();
    QCOMPARE(checkedOptions(), QStringList({"mmSortDic1", "mmSameLB1", "SaveStatus1"}));
  }

  // --- Close ---

  void closeWithoutSavingStateWritesProgramOnly() {
    writeFile(primaryPath(), kSavedFile);
    TVarnopelForm& form = start();
    // Triggering toggles the checkable item, turning saving off.
    named<QAction>(form, "SaveStatus1")->trigger();
    QVERIFY(!named<QAction>(form, "SaveStatus1")->isChecked());
    dialogs_->queueQuestion(true);
    QVERIFY(form.close());
    const QStringList lines = linesWithoutProgramValues(readFile(primaryPath()));
    // Only the PROGRAM section is written, followed by the blank line whose two breaks give two
    // empty elements.
    QCOMPARE(lines, QStringList({"[PROGRAM]", "Name=", "Path=", "Version=", "LastClose=", "", ""}));

    // The next start knows nothing but the defaults, saving included.
    start();
    QCOMPARE(checkedOptions(), QStringList({"mmSortNum1", "mmSameLB1", "SaveStatus1"}));
  }

  void closeRefusedLeavesFileAlone() {
    writeFile(primaryPath(), kSavedFile);
    TVarnopelForm& form = start();
    named<QAction>(form, "mmSortNum1")->trigger();
    dialogs_->queueQuestion(false);
    QVERIFY(!form.close());
    // A refused close writes nothing, so even the changed sort item leaves the file unchanged.
    QCOMPARE(readFile(primaryPath()), QByteArray(kSavedFile));
  }

  void foldersFromTheBoxes_data() {
    QTest::addColumn<QString>("inFile");
    QTest::addColumn<QString>("outFolder");
    QTest::addColumn<QString>("openFolder");
    QTest::addColumn<QString>("saveFolder");
    // A folder written without a trailing slash is saved with one; the open folder is the input
    // file's folder, slash included.
    QTest::newRow("both boxes") << "/data/in/list.txt"
                                << "/data/out"
                                << "/data/in/"
                                << "/data/out/";
    QTest::newRow("folder with its slash") << "/list.txt"
                                           << "/data/out/"
                                           << "/"
                                           << "/data/out/";
    QTest::newRow("empty boxes keep the old folders") << ""
                                                      << ""
                                                      << "/old/in/"
                                                      << "/old/out/";
    // A bare file name has no folder part, so the previous open folder is kept.
    QTest::newRow("a name without folder keeps the old one") << "list.txt"
                                                             << ""
                                                             << "/old/in/"
                                                             << "/old/out/";
  }
  void foldersFromTheBoxes() {
    QFETCH(QString, inFile);
    QFETCH(QString, outFolder);
    QFETCH(QString, openFolder);
    QFETCH(QString, saveFolder);
    writeFile(primaryPath(), "[OPTION]\r\nPrevOpenFolder=/old/in/\r\nPrevSaveFolder=/old/out/\r\n\r\n");
    TVarnopelForm& form = start();
    named<QLineEdit>(form, "Edit1InFile")->setText(inFile);
    named<QLineEdit>(form, "Edit2OutFolder")->setText(outFolder);
    // The file sets no CloseQuery, so the close asks nothing and no answer is queued.
    QVERIFY(form.close());
    SettingsFile ini;
    QVERIFY(ini.load(primaryPath()));
    QCOMPARE(ini.readString(QStringLiteral("OPTION"), QStringLiteral("PrevOpenFolder"), QString()), openFolder);
    QCOMPARE(ini.readString(QStringLiteral("OPTION"), QStringLiteral("PrevSaveFolder"), QString()), saveFolder);
  }

  void byteOrderMarkKept_data() {
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<int>("encoding");
    QTest::newRow("none") << QByteArray() << int(QStringDecoder::Utf8);
    QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF") << int(QStringDecoder::Utf8);
    QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE") << int(QStringDecoder::Utf16LE);
    QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF") << int(QStringDecoder::Utf16BE);
  }
  void byteOrderMarkKept() {
    QFETCH(QByteArray, mark);
    QFETCH(int, encoding);
    const QString text = QStringLiteral("[OPTION]\r\nPrevOpenFolder=/データ/\r\n\r\n");
    // The encoder's encoding is taken from the row's decoder value; both classes share the
    // QStringConverter encoding enum.
    QStringEncoder encoder{QStringEncoder::Encoding(encoding)};
    writeFile(primaryPath(), mark + QByteArray(encoder.encode(text)));
    TVarnopelForm& form = start();
    QCOMPARE(form.previousOpenFolder(), QStringLiteral("/データ/"));
    QVERIFY(form.close());
    const QByteArray written = readFile(primaryPath());
    // The written file starts with the same mark as the one read and keeps its encoding.
    QVERIFY(written.startsWith(mark + QByteArray(encoder.encode(QStringLiteral("[PROGRAM]\r\n")))));
    // A file read without a mark is written back without a UTF-8 mark.
    QVERIFY(!mark.isEmpty() || !written.startsWith("\xEF\xBB\xBF"));
    QStringDecoder decoder{QStringDecoder::Encoding(encoding)};
    QVERIFY(
        QString(decoder.decode(written.mid(mark.size()))).contains(QStringLiteral("\r\nPrevOpenFolder=/データ/\r\n")));
  }

  void unmakeableFolderWritesBesideProgram() {
    // A plain file named "plain" stands where a folder would have to be created, so no path
    // beneath it can be made.
    writeFile(temp_->filePath(QStringLiteral("plain")), "not a folder");
    QVERIFY(QDir().mkpath(QFileInfo(fallbackPath()).absolutePath()));
    start();
    // Only the paths for the close change; the primary one cannot be made, so the file goes beside
    // the program.
    form_->setSettingsPaths(temp_->filePath(QStringLiteral("plain/Quillmoor/varnopel.ini")), fallbackPath());
    QVERIFY(form_->close());
    QVERIFY(readFile(fallbackPath()).startsWith("[PROGRAM]\r\n"));
  }

  // Nowhere to write: the window still closes, and says what was not kept.
  void unwritableSettingsAreReported() {
    writeFile(temp_->filePath(QStringLiteral("plain")), "not a folder");
    start();
    const QString fallback = temp_->filePath(QStringLiteral("plain/varnopel.ini"));
    form_->setSettingsPaths(temp_->filePath(QStringLiteral("plain/Quillmoor/varnopel.ini")), fallback);
    QVERIFY(form_->close());
    const QStringList shown = dialogs_->texts(ScriptedDialogs::Kind::Information);
    QCOMPARE(shown.size(), 1);
    // Both paths lie under the plain file; the close still succeeds, and the message names the
    // fallback path.
    QVERIFY2(shown[0].startsWith(QStringLiteral("設定を保存できませんでした\r\n") + fallback + QStringLiteral("\r\n")),
             qPrintable(shown[0]));
    // Text follows the last line break, so a reason is given after the path.
    QVERIFY(shown[0].size() > shown[0].lastIndexOf(u'\n') + 1);  // a reason follows
  }

  void sessionEndAsksAndSaves() {
    TVarnopelForm& form = start();
    // Turns the close question on, so ending the session asks.
    named<QAction>(form, "CloseQuery1")->trigger();
    dialogs_->queueQuestion(false);
    // A refused end of session returns false and writes no file.
    QVERIFY(!form.QueryEndSession(true));
    QVERIFY(!QFileInfo::exists(primaryPath()));

    dialogs_->queueQuestion(true);
    // An accepted end of session writes the settings at once, before any close.
    QVERIFY(form.QueryEndSession(true));
    QVERIFY(QFileInfo::exists(primaryPath()));
    // The close that follows does not ask again.
    QVERIFY(form.close());
  }

  // --- Sort-order items ---

  void sortOrderItems() {
    TVarnopelForm& form = start();
    named<QAction>(form, "mmSortDic1")->trigger();
    QCOMPARE(checkedOptions(), QStringList({"mmSortDic1", "mmSameLB1", "SaveStatus1"}));
    QCOMPARE(named<QLabel>(form, "StatusPanel1")->text(), QStringLiteral("辞書順(1,10,2,..)に整列(&D)します"));
    // Choosing the checked item leaves it checked.
    named<QAction>(form, "mmSortDic1")->trigger();
    // Triggering the checked sort item leaves it checked, so exactly one sort order stays chosen.
    QVERIFY(named<QAction>(form, "mmSortDic1")->isChecked());
    named<QAction>(form, "mmSortNum1")->trigger();
    QCOMPARE(checkedOptions(), QStringList({"mmSortNum1", "mmSameLB1", "SaveStatus1"}));
    QCOMPARE(named<QLabel>(form, "StatusPanel1")->text(), QStringLiteral("数値順(1,2,10,..)に整列(&N)します"));
  }
};

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
