// The main window: start state, refresh after loading, split arithmetic,
// list columns, settings menu groups, clock, output folder and layout rules.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "FakeShellServices.h"
#include "ScriptedDialogs.h"
#include "Widgets.h"
#include "app/TVarnopelForm.h"
#include "decoding/CheckCCode.h"

using varnopel::Dialogs;
using varnopel::NumberBox;
using varnopel::TVarnopelForm;
using varnopel::test::FakeShellServices;
using varnopel::test::named;
using varnopel::test::ScriptedDialogs;

namespace {

// Controls of the upper grid, in both grids' order.
const char* const kGridControls[] = {
    "Label4InFile",       "Label1InFile",        "Button1InFile",    "Edit1InFile",       "Button9Reload",
    "Button6Reverse",     "Button5Random",       "Button7Ascend",    "Button8Descend",    "Button10Compress",
    "Label5OutFolder",    "CheckBox1SameFolder", "Button2OutFolder", "Edit2OutFolder",    "RadioButton1Files",
    "NumberBox1Files",    "label1Files",         "Button3Exec",      "RadioButton2Lines", "NumberBox2Lines",
    "Label2Lines",        "RadioButton3Half",    "NumberBox3Half",   "Label25Half",       "CheckBox3Distribute",
    "CheckBox2OverWrite", "Button4Open",
};

const char* const kOptionItems[] = {"mmSortNum1", "mmSortDic1", "mmSameLB1",   "mmCRLF1",
                                    "mmCR1",      "mmLF1",      "CloseQuery1", "SaveStatus1"};

}  // namespace

// Qt Test fixture. init gives each test fresh scripted dialogs, and each test builds its own
// window through start() or makeForm(). cleanup destroys that window and then requires that every
// dialog answer the test queued was used.
class TVarnopelFormTest : public QObject {
  Q_OBJECT

 private:
  // Shared with the window so that a test can queue answers before an action and read back the
  // texts the window showed.
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<TVarnopelForm> form_;
  // One folder for the whole run holds the settings files and the generated line files, so
  // anything one test writes is still there for the next.
  QTemporaryDir temp_;

  // A fresh window after its start handler, as the program has it.
  TVarnopelForm& start() {
    // The window is built first, then FormCreate runs the start handler with an empty argument
    // list, which is how every test that calls start() begins.
    makeForm();
    form_->FormCreate({});
    return *form_;
  }

  // A window whose settings file lies in the test's folder, absent unless
  // `settings` gives its contents.
  void makeForm(const QByteArray& settings = {}) {
    // The window receives the scripted dialogs and fake shell services, so no real dialog or shell
    // call happens during a test.
    form_ = std::make_unique<TVarnopelForm>(dialogs_, std::make_shared<FakeShellServices>());
    const QString path = temp_.filePath(QStringLiteral("settings.ini"));
    // Both settings paths point into the test folder; only settings.ini is ever written here, and
    // only when `settings` is not empty.
    form_->setSettingsPaths(path, temp_.filePath(QStringLiteral("fallback.ini")));
    // Removes any settings file left by an earlier test, because temp_ outlives each test; callers
    // run FormCreate only after this helper returns, so the file is in place first.
    QFile::remove(path);
    if (!settings.isEmpty()) {
      QFile file(path);
      // On failure QVERIFY returns from this helper only; the test is marked failed while the
      // caller goes on.
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(settings);
    }
  }

  // Puts n one-character lines into MainList1 through the file reader.
  void loadLines(TVarnopelForm& form, int n) {
    // The count in the name keeps files of different sizes apart; a repeated count reopens the
    // same file, and WriteOnly truncates it.
    const QString path = temp_.filePath(QStringLiteral("lines-%1.txt").arg(n));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each line is the single character 7 and a newline, so n=3 writes "7\n7\n7\n", six bytes and
    // three lines.
    file.write(QByteArray("7\n").repeated(n));
    file.close();
    // A default LoadEvents object receives the load's events; the test ignores them.
    varnopel::LoadEvents quiet;
    form.session().load({path.toStdString()}, quiet);
    form.session().setEncoding(932, "");  // the lines alone: the code page stays the one at start
    QCOMPARE(form.session().lineCount(), int64_t(n));
  }

  // Looks a child up by object name and warns instead of failing when none matches, so the caller
  // gets null; namedObjectsExist is the test that checks that every name is present.
  template <class T>
  T* child(const char* name) {
    T* found = form_->findChild<T*>(QString::fromLatin1(name));
    if (!found) qWarning("no child %s", name);
    return found;
  }

  // Reports the checked items in kOptionItems order, not in the order they were checked, so
  // expected lists in the tests follow that order.
  QStringList checkedOptions() {
    QStringList names;
    for (const char* name : kOptionItems)
      if (child<QAction>(name)->isChecked()) names << QString::fromLatin1(name);
    return names;
  }

 private slots:
  void initTestCase() {
    // An English (US) default locale fixes the group separator as a comma, which the expected
    // captions such as "12,345 行" rely on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(temp_.isValid());
  }

  // Fresh per test, so queued answers and recorded texts never carry over between tests.
  void init() { dialogs_ = std::make_shared<ScriptedDialogs>(); }

  void cleanup() {
    // The window goes first, so anything it does while being destroyed happens before the
    // pending-answer check below.
    form_.reset();
    QCOMPARE(dialogs_->pending(), size_t(0));
  }

  // Uses each object name as the row tag, so a failing row names the missing object.
  void namedObjectsExist_data() {
    QTest::addColumn<QString>("name");
    const char* const others[] = {
        "GridPanel1", "GridPanel3", "PageControl1", "tsReadIn2", "tsWriteOut1", "ListView1", "ListView2", "StatusBar1",
        "StatusPanel0", "StatusPanel1", "Button0Cancel", "Timer1", "MainMenu1",
        // Main menu, separators included.
        "File1", "ReadFile1", "WriteFolder1", "N1", "ShortCut1", "SendTo1", "N5", "DeskTop1", "StartMenu1", "StartUp1",
        "Close1", "Option1", "N8", "N7", "Help1", "Help2", "About1", "Properties1", "N2", "Donation1", "HomeSite1",
        // Pop-up menu.
        "PopupMenu1", "Open2", "OpenWithNotepad2", "OpenWith2", "OpenWithSendTo2", "N6", "MakeShortCut2", "N3",
        "Properties2", "OpenLocation2", "N4", "ToTop2", "ToUpper2", "ToLower2", "ToBottom2"};
    for (const char* name : kGridControls) QTest::newRow(name) << QString::fromLatin1(name);
    for (const char* name : kOptionItems) QTest::newRow(name) << QString::fromLatin1(name);
    for (const char* name : others) QTest::newRow(name) << QString::fromLatin1(name);
  }

  void namedObjectsExist() {
    QFETCH(QString, name);
    start();
    // Checks presence by object name only, with any QObject type, so widgets, actions, menus and
    // the timer all pass the same way.
    QVERIFY2(form_->findChild<QObject*>(name) != nullptr, qPrintable(name));
  }

  void startState() {
    TVarnopelForm& form = start();
    QCOMPARE(form.windowTitle(), QStringLiteral("ヴァルノペル"));
    // The code page is already 932 at start, before any file is loaded.
    QCOMPARE(form.session().codePage(), 932);
    QCOMPARE(form.session().lineCount(), int64_t(0));

    // Only the input controls are usable.
    for (const char* name : kGridControls) {
      // Of the grid controls, exactly these three are enabled at start; every other one must be
      // disabled.
      const bool usable = QByteArray(name) == "Label4InFile" || QByteArray(name) == "Edit1InFile" ||
                          QByteArray(name) == "Button1InFile";
      QVERIFY2(child<QWidget>(name)->isEnabled() == usable, name);
    }
    QVERIFY(!named<QTabWidget>(form, "PageControl1")->isEnabled());
    QVERIFY(!named<QTreeWidget>(form, "ListView1")->isEnabled());
    QVERIFY(!named<QTreeWidget>(form, "ListView2")->isEnabled());
    QVERIFY(named<QPushButton>(form, "Button0Cancel")->isHidden());
    QVERIFY(!named<QPushButton>(form, "Button0Cancel")->isEnabled());
    // The hidden Cancel button still has a fixed 121 by 64 size.
    QCOMPARE(named<QPushButton>(form, "Button0Cancel")->size(), QSize(121, 64));
    QVERIFY(named<QAction>(form, "ReadFile1")->isEnabled());
    QVERIFY(!named<QAction>(form, "WriteFolder1")->isEnabled());
    QVERIFY(named<QAction>(form, "Close1")->isEnabled());

    // A sample of captions and starting marks.
    QCOMPARE(named<QLabel>(form, "Label1InFile")->text(), QStringLiteral("0 行 / 0ファイル"));
    // At start the file-split caption reads zero lines times zero files; after a refresh, the
    // input totals caption gains a space before the file word and an encoding tag.
    QCOMPARE(named<QLabel>(form, "label1Files")->text(), QStringLiteral("0 行 x 0 ファイル"));
    QCOMPARE(named<QLabel>(form, "Label25Half")->text(), QStringLiteral("0 行 + 0 行"));
    QCOMPARE(named<QPushButton>(form, "Button3Exec")->text(), QStringLiteral("実行"));
    QCOMPARE(named<QPushButton>(form, "Button10Compress")->text(), QStringLiteral("重複を除去"));
    QCOMPARE(named<QPushButton>(form, "Button0Cancel")->text(), QStringLiteral("キャンセル"));
    QCOMPARE(named<QCheckBox>(form, "CheckBox2OverWrite")->text(), QStringLiteral("既存ファイルには上書き"));
    QVERIFY(named<QCheckBox>(form, "CheckBox1SameFolder")->isChecked());
    QVERIFY(!named<QCheckBox>(form, "CheckBox3Distribute")->isChecked());
    QVERIFY(named<QRadioButton>(form, "RadioButton1Files")->isChecked());
    // The files box starts at 1 and the half box at 0, before any line count sets their ranges.
    QCOMPARE(named<NumberBox>(form, "NumberBox1Files")->value(), 1);
    QCOMPARE(named<NumberBox>(form, "NumberBox3Half")->value(), 0);
    QCOMPARE(named<QTabWidget>(form, "PageControl1")->tabText(0), QStringLiteral("読込み（入力）"));
    QCOMPARE(named<QTabWidget>(form, "PageControl1")->tabText(1), QStringLiteral("書出し（出力）"));
    QCOMPARE(named<QTabWidget>(form, "PageControl1")->currentWidget(), named<QWidget>(form, "tsReadIn2"));
    QCOMPARE(named<QTabWidget>(form, "PageControl1")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(named<QAction>(form, "ToUpper2")->text(), QStringLiteral("↑上へ"));
    QCOMPARE(named<QAction>(form, "mmSortNum1")->text(), QStringLiteral("数値順(1,2,10,..)に整列(&N)"));
    QCOMPARE(named<QMenu>(form, "ShortCut1")->title(), QStringLiteral("起動ショートカット(&C)"));

    // Both lists: two columns of at least 100 pixels, counts right-aligned;
    // only the input list sorts by its headers.
    for (QTreeWidget* list : {named<QTreeWidget>(form, "ListView1"), named<QTreeWidget>(form, "ListView2")}) {
      // Both lists share the same two headers, a 100-pixel first column and floor, single
      // selection and no in-place editing.
      QCOMPARE(list->headerItem()->text(0), QStringLiteral("ファイル名"));
      QCOMPARE(list->headerItem()->text(1), QStringLiteral("行数"));
      // Only the horizontal bits are compared, so any vertical alignment flag on the header does
      // not matter.
      QCOMPARE(list->headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
      QCOMPARE(list->columnWidth(0), 100);
      QCOMPARE(list->header()->minimumSectionSize(), 100);
      QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
      QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    // Only ListView2 has clickable headers.
    QVERIFY(named<QTreeWidget>(form, "ListView2")->header()->sectionsClickable());
    QVERIFY(!named<QTreeWidget>(form, "ListView1")->header()->sectionsClickable());
    // The active list follows the current page: the read-in page gives ListView2 and the write-out
    // page gives ListView1.
    QCOMPARE(form.ActiveListView(), named<QTreeWidget>(form, "ListView2"));
    named<QTabWidget>(form, "PageControl1")->setCurrentWidget(named<QWidget>(form, "tsWriteOut1"));
    QCOMPARE(form.ActiveListView(), named<QTreeWidget>(form, "ListView1"));

    // Menus: marks and shortcuts.
    QCOMPARE(checkedOptions(), QStringList({"mmSortNum1", "mmSameLB1", "SaveStatus1"}));
    // Every settings-menu item is checkable; with no settings file, the start marks are the
    // sort-by-number, same-line-break and save-status items.
    for (const char* name : kOptionItems) QVERIFY2(child<QAction>(name)->isCheckable(), name);
    QCOMPARE(named<QAction>(form, "ReadFile1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(named<QAction>(form, "WriteFolder1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(named<QAction>(form, "Close1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    QCOMPARE(named<QAction>(form, "Help2")->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(named<QAction>(form, "Properties1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));

    // Status line: the clock at once, no message.
    QVERIFY(named<QLabel>(form, "StatusPanel0")
                ->text()
                .contains(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d  \\d\\d:\\d\\d$")));
    // The clock must already read year/month/day, two spaces, hours:minutes at start, without
    // waiting for the first tick, and the message panel must be empty.
    QVERIFY(named<QLabel>(form, "StatusPanel1")->text().isEmpty());
    // A running one-second timer keeps the clock panel current.
    QCOMPARE(named<QTimer>(form, "Timer1")->interval(), 1000);
    QVERIFY(named<QTimer>(form, "Timer1")->isActive());
    QVERIFY(form.acceptDrops());
  }

  void refreshAfterLoad_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QString>("filesLabel");
    QTest::addColumn<QString>("linesLabel");
    QTest::addColumn<QString>("halfLabel");
    QTest::addColumn<int>("digits");
    // Every row puts all lines in one file (files box 1, lines box equal to the count, half box
    // 0), so the split captions repeat the line count; digits is the count's digit total, so 1,
    // 12345 and 1000000 give 1, 5 and 7.
    QTest::newRow("one line") << 1 << 1 << "1 行 / 1 ファイル (SJIS)"
                              << "1 行 x 1 ファイル"
                              << "1 行 x 1 ファイル"
                              << "0 行 + 1 行" << 1;
    // The line count is grouped with commas while the file count, 3 here, is not; code page 932
    // shows as "(SJIS)".
    QTest::newRow("grouped count, plain file count") << 12345 << 3 << "12,345 行 / 3 ファイル (SJIS)"
                                                     << "12,345 行 x 1 ファイル"
                                                     << "12,345 行 x 1 ファイル"
                                                     << "0 行 + 12,345 行" << 5;
    QTest::newRow("a million lines") << 1000000 << 1 << "1,000,000 行 / 1 ファイル (SJIS)"
                                     << "1,000,000 行 x 1 ファイル"
                                     << "1,000,000 行 x 1 ファイル"
                                     << "0 行 + 1,000,000 行" << 7;
  }

  void refreshAfterLoad() {
    QFETCH(int, lines);
    QFETCH(int, files);
    TVarnopelForm& form = start();
    loadLines(form, lines);
    // These rows stand for loaded files; the totals caption counts them, so three rows give "3
    // ファイル" whatever the line count.
    for (int i = 0; i < files; ++i)
      new QTreeWidgetItem(named<QTreeWidget>(form, "ListView2"), {QStringLiteral("/in/f%1.txt").arg(i), "1"});
    // A leftover output row that the refresh must clear, which is checked at the end of this test.
    new QTreeWidgetItem(named<QTreeWidget>(form, "ListView1"), {QStringLiteral("/in/stale-1.txt"), QString()});
    // The output folder is taken from this path up to its last slash, "/data/in/", because the
    // same-folder box is checked from start.
    named<QLineEdit>(form, "Edit1InFile")->setText(QStringLiteral("/data/in/list.txt"));
    // The half choice is selected before the refresh, and the radio check later in this test
    // expects the refresh to select files again.
    named<QRadioButton>(form, "RadioButton3Half")->setChecked(true);

    form.RefreshAfterLoad(true);

    QTEST(named<QLabel>(form, "Label1InFile")->text(), "totals");
    QTEST(named<QLabel>(form, "label1Files")->text(), "filesLabel");
    QTEST(named<QLabel>(form, "Label2Lines")->text(), "linesLabel");
    QTEST(named<QLabel>(form, "Label25Half")->text(), "halfLabel");
    // All usable but the output folder, which follows the input's folder.
    for (const char* name : kGridControls) {
      // Every grid control becomes usable except the two output-folder controls, which stay
      // disabled while the same-folder box is checked.
      const bool usable = QByteArray(name) != "Edit2OutFolder" && QByteArray(name) != "Button2OutFolder";
      QVERIFY2(child<QWidget>(name)->isEnabled() == usable, name);
    }
    QCOMPARE(named<QLineEdit>(form, "Edit2OutFolder")->text(), QStringLiteral("/data/in/"));

    QCOMPARE(named<NumberBox>(form, "NumberBox1Files")->minimum(), 1);
    QCOMPARE(named<NumberBox>(form, "NumberBox1Files")->maximum(), lines);
    QCOMPARE(named<NumberBox>(form, "NumberBox1Files")->value(), 1);
    QCOMPARE(named<NumberBox>(form, "NumberBox2Lines")->minimum(), 1);
    QCOMPARE(named<NumberBox>(form, "NumberBox2Lines")->maximum(), lines);
    QCOMPARE(named<NumberBox>(form, "NumberBox2Lines")->value(), lines);
    QCOMPARE(named<NumberBox>(form, "NumberBox3Half")->minimum(), 0);
    QCOMPARE(named<NumberBox>(form, "NumberBox3Half")->maximum(), lines);
    QCOMPARE(named<NumberBox>(form, "NumberBox3Half")->value(), 0);
    // Each box limits its text to the digits of the line count, for example 5 characters for 12345
    // lines.
    for (NumberBox* box : {named<NumberBox>(form, "NumberBox1Files"), named<NumberBox>(form, "NumberBox2Lines"),
                           named<NumberBox>(form, "NumberBox3Half")})
      QTEST(box->maxTextLength(), "digits");
    // Typing runs into the limit.
    named<NumberBox>(form, "NumberBox1Files")->lineEdit()->clear();
    // Eight typed digits must be cut to the box's limit, which is a single character in the
    // one-line row.
    QTest::keyClicks(named<NumberBox>(form, "NumberBox1Files")->lineEdit(), QStringLiteral("12345678"));
    QVERIFY(named<NumberBox>(form, "NumberBox1Files")->lineEdit()->text().size() <=
            named<NumberBox>(form, "NumberBox1Files")->maxTextLength());

    QVERIFY(named<QRadioButton>(form, "RadioButton1Files")->isChecked());
    QVERIFY(named<QTabWidget>(form, "PageControl1")->isEnabled());
    QVERIFY(named<QTreeWidget>(form, "ListView1")->isEnabled());
    QVERIFY(named<QTreeWidget>(form, "ListView2")->isEnabled());
    QCOMPARE(named<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 0);
  }

  void refreshAfterLoadWithNoLines() {
    TVarnopelForm& form = start();
    new QTreeWidgetItem(named<QTreeWidget>(form, "ListView2"), {QStringLiteral("/in/empty.txt"), "0"});
    // The encoding is set directly with no file loaded; code page 1252 shows as "(ANSI)", where
    // 932 shows as "(SJIS)".
    form.session().setEncoding(1252, "");
    form.RefreshAfterLoad(true);
    QCOMPARE(named<QLabel>(form, "Label1InFile")->text(), QStringLiteral("0 行 / 1 ファイル (ANSI)"));
    // Nothing to split: the boxes stay greyed, the rest is usable.
    for (NumberBox* box : {named<NumberBox>(form, "NumberBox1Files"), named<NumberBox>(form, "NumberBox2Lines"),
                           named<NumberBox>(form, "NumberBox3Half")})
      QVERIFY(!box->isEnabled());
    // With zero lines the three number boxes stay disabled, but Exec and the radio buttons are
    // enabled.
    QVERIFY(named<QPushButton>(form, "Button3Exec")->isEnabled());
    QVERIFY(named<QRadioButton>(form, "RadioButton2Lines")->isEnabled());
  }

  // Both results are the line count divided by the value, rounded up: 10 by 4 gives 3 (2.5 up) and
  // 10 by 11 gives 1. A value of 0 means one file, so 10 lines per file and 1 file; an empty list
  // gives 0 for both at any value.
  void splitArithmetic_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("value");
    QTest::addColumn<qint64>("linesPerFile");  // counts are 64-bit
    QTest::addColumn<qint64>("filesForLines");
    QTest::newRow("10 by 4") << 10 << 4 << qint64(3) << qint64(3);
    QTest::newRow("10 by 3") << 10 << 3 << qint64(4) << qint64(4);
    QTest::newRow("10 by 10") << 10 << 10 << qint64(1) << qint64(1);
    QTest::newRow("10 by 11") << 10 << 11 << qint64(1) << qint64(1);
    QTest::newRow("0 is one file / the whole list") << 10 << 0 << qint64(10) << qint64(1);
    QTest::newRow("12345 by 3") << 12345 << 3 << qint64(4115) << qint64(4115);
    QTest::newRow("1 by 1") << 1 << 1 << qint64(1) << qint64(1);
    QTest::newRow("empty list by 0") << 0 << 0 << qint64(0) << qint64(0);
    QTest::newRow("empty list by 5") << 0 << 5 << qint64(0) << qint64(0);
  }

  void splitArithmetic() {
    QFETCH(int, lines);
    QFETCH(int, value);
    TVarnopelForm& form = start();
    // The empty-list rows use the window as started, with no lines loaded.
    if (lines > 0) loadLines(form, lines);
    QTEST(qint64(form.LinesPerFile(value)), "linesPerFile");
    QTEST(qint64(form.FilesForLines(value)), "filesForLines");
  }

  void fitListColumnsToTheWidestRowWithinTheList() {
    TVarnopelForm& form = start();
    QTreeWidget* list = named<QTreeWidget>(form, "ListView2");
    // With no rows there is nothing to measure, so the first column keeps its 100-pixel floor, and
    // long text is elided in the middle.
    form.FitListColumns(list);  // no rows: nothing to measure
    QCOMPARE(list->columnWidth(0), 100);
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    const QFontMetrics metrics(list->font());
    // The text width plus 20 percent in integer arithmetic: 250 pixels give 300, and 251 give 301
    // (30120 / 100).
    const auto fitted = [&](const QString& text) { return metrics.horizontalAdvance(text) * 120 / 100; };

    // The path mixes CJK and Latin characters, so the width measured by the list's own font
    // metrics is what is compared.
    const QString path = QStringLiteral("/home/user/documents/果物_") + QString(12, u'x') + QStringLiteral(".txt");
    new QTreeWidgetItem(list, {path, QStringLiteral("12,345")});
    form.FitListColumns(list);
    QCOMPARE(list->columnWidth(0), fitted(path));
    // "12,345" is narrower than 100 pixels, so the count column keeps its floor.
    QCOMPARE(list->columnWidth(1), 100);  // the count fits already

    // A wider row added later widens the column; a shorter one never narrows it.
    const QString wider = path + QStringLiteral("/more");
    // A wider path widens the column to its own fitted width; the short "/a.txt" row added next
    // leaves the width unchanged, because fitting looks at the widest row.
    new QTreeWidgetItem(list, {wider, QStringLiteral("1")});
    form.FitListColumns(list);
    QCOMPARE(list->columnWidth(0), fitted(wider));
    new QTreeWidgetItem(list, {QStringLiteral("/a.txt"), QStringLiteral("1")});
    form.FitListColumns(list);
    QCOMPARE(list->columnWidth(0), fitted(wider));

    // A path wider than the list takes what the counts leave; the rest elides.
    new QTreeWidgetItem(list, {path + QString(400, u'y'), QStringLiteral("1")});
    // Once a fitted path exceeds the viewport, the first column gets the viewport width minus the
    // count column, and the rest of the path is elided.
    form.FitListColumns(list);
    QCOMPARE(list->columnWidth(0), list->viewport()->width() - list->columnWidth(1));
  }

  void optionRadioGroups() {
    TVarnopelForm& form = start();
    // Save-status is unchecked first, so the lists below show only the effects of the groups under
    // test.
    named<QAction>(form, "SaveStatus1")->setChecked(false);
    // Choosing CRLF drops the same-line-break mark, so mmSameLB1, mmCRLF1, mmCR1 and mmLF1 form
    // one exclusive group; the two sort items form another.
    named<QAction>(form, "mmCRLF1")->trigger();
    QCOMPARE(checkedOptions(), QStringList({"mmSortNum1", "mmCRLF1"}));
    named<QAction>(form, "mmLF1")->trigger();
    QCOMPARE(checkedOptions(), QStringList({"mmSortNum1", "mmLF1"}));
    // Choosing the checked item unchecks it and leaves its group empty.
    named<QAction>(form, "mmLF1")->trigger();
    QCOMPARE(checkedOptions(), QStringList({"mmSortNum1"}));
    // Dictionary sort replaces number sort, because the two sort items exclude each other.
    named<QAction>(form, "mmSortDic1")->trigger();
    QCOMPARE(checkedOptions(), QStringList({"mmSortDic1"}));
    // Marks set from code follow the same rule.
    named<QAction>(form, "mmCR1")->setChecked(true);
    // Checking the same-line-break item from code clears mmCR1, which had just been checked from
    // code.
    named<QAction>(form, "mmSameLB1")->setChecked(true);
    QCOMPARE(checkedOptions(), QStringList({"mmSortDic1", "mmSameLB1"}));
    // The two close options are independent of everything.
    named<QAction>(form, "CloseQuery1")->trigger();
    // Close-query and save-status toggle alone and never clear or get cleared by any other item.
    QCOMPARE(checkedOptions(), QStringList({"mmSortDic1", "mmSameLB1", "CloseQuery1"}));
    named<QAction>(form, "SaveStatus1")->trigger();
    named<QAction>(form, "CloseQuery1")->trigger();
    QCOMPARE(checkedOptions(), QStringList({"mmSortDic1", "mmSameLB1", "SaveStatus1"}));
  }

  void clockShowsMinuteAfterHour() {
    TVarnopelForm& form = start();
    // The clock source is replaced and Timer1Timer is called directly, so the test does not wait
    // on the real one-second timer.
    form.setClock([] { return QDateTime(QDate(2024, 5, 18), QTime(1, 8, 59)); });
    form.Timer1Timer();
    // At 01:08:59 the panel shows 01:08: seconds are dropped rather than rounded, and month, day
    // and hour are zero-padded.
    QCOMPARE(named<QLabel>(form, "StatusPanel0")->text(), QStringLiteral("2024/05/18  01:08"));
    form.setClock([] { return QDateTime(QDate(2024, 12, 1), QTime(23, 59)); });
    form.Timer1Timer();
    QCOMPARE(named<QLabel>(form, "StatusPanel0")->text(), QStringLiteral("2024/12/01  23:59"));
  }

  void sameFolderTakesInputFolder_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("folder");
    // The folder is the input up to and including its last forward slash; with no forward slash it
    // is empty, because a backslash counts as an ordinary character.
    QTest::newRow("path") << "/home/u/data/list.txt"
                          << "/home/u/data/";
    QTest::newRow("root") << "/list.txt"
                          << "/";
    QTest::newRow("bare name") << "list.txt"
                               << "";
    QTest::newRow("backslash is a character") << "C:\\data\\list.txt"
                                              << "";
    QTest::newRow("folder typed") << "/srv/in/"
                                  << "/srv/in/";
  }

  void sameFolderTakesInputFolder() {
    QFETCH(QString, input);
    TVarnopelForm& form = start();
    // The old text must be replaced, even by an empty folder, as the bare-name and backslash rows
    // show.
    named<QLineEdit>(form, "Edit2OutFolder")->setText(QStringLiteral("/old/"));
    named<QLineEdit>(form, "Edit1InFile")->setText(input);
    // The click handler is called directly; the box is already checked from start.
    form.CheckBox1SameFolderClick();
    QTEST(named<QLineEdit>(form, "Edit2OutFolder")->text(), "folder");
    // The folder menu item stays disabled while the same-folder box is checked.
    QVERIFY(!named<QAction>(form, "WriteFolder1")->isEnabled());
  }

  void outputFolderPicker() {
    // The picker opens at the output folder the settings kept.
    makeForm("[OPTION]\r\nPrevSaveFolder=/srv/previous/\r\n");
    // The settings text uses CRLF line ends and sets PrevSaveFolder in the OPTION section before
    // the start handler runs.
    form_->FormCreate({});
    TVarnopelForm& form = *form_;
    named<QLineEdit>(form, "Edit1InFile")->setText(QStringLiteral("/in/list.txt"));
    form.RefreshAfterLoad(true);
    QVERIFY(!named<QPushButton>(form, "Button2OutFolder")->isEnabled());
    QCOMPARE(named<QLineEdit>(form, "Edit2OutFolder")->text(), QStringLiteral("/in/"));

    // Unchecked: the folder controls open up and keep their text.
    named<QCheckBox>(form, "CheckBox1SameFolder")->setChecked(false);
    // Unchecking from code is enough to enable both folder controls and the folder menu item; the
    // edit keeps "/in/".
    QVERIFY(named<QLineEdit>(form, "Edit2OutFolder")->isEnabled());
    QVERIFY(named<QPushButton>(form, "Button2OutFolder")->isEnabled());
    QVERIFY(named<QAction>(form, "WriteFolder1")->isEnabled());
    QCOMPARE(named<QLineEdit>(form, "Edit2OutFolder")->text(), QStringLiteral("/in/"));

    // The picker's answer must be queued before the menu item is triggered, because the scripted
    // dialogs answer in queue order.
    dialogs_->queuePickFolder(QStringLiteral("/srv/out"));
    named<QAction>(form, "WriteFolder1")->trigger();
    QCOMPARE(named<QLineEdit>(form, "Edit2OutFolder")->text(), QStringLiteral("/srv/out"));
    // The picker opened at the folder kept in settings, not at the edit's "/in/".
    QCOMPARE(dialogs_->texts(ScriptedDialogs::Kind::PickFolder), QStringList({"/srv/previous/"}));

    // The button route also asks the picker; the empty, cancelled answer leaves the edit
    // unchanged, and cleanup requires this queued answer to have been used.
    dialogs_->queuePickFolder(QString());  // cancelled
    QTest::mouseClick(named<QPushButton>(form, "Button2OutFolder"), Qt::LeftButton);
    QCOMPARE(named<QLineEdit>(form, "Edit2OutFolder")->text(), QStringLiteral("/srv/out"));
  }

  void errorBoxFullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A full stop is appended after letters, digits, CJK characters and a closing bracket, but not
    // after a full stop, a closing parenthesis or a line break, and not to empty text.
    QTest::newRow("Japanese") << "読み込めませんでした"
                              << "読み込めませんでした.";
    QTest::newRow("letter") << "Open Failed"
                            << "Open Failed.";
    QTest::newRow("digit") << "HRESULT=-5"
                           << "HRESULT=-5.";
    QTest::newRow("bracket") << "[C:\\x]"
                             << "[C:\\x].";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("parenthesis") << "(x)"
                                 << "(x)";
    QTest::newRow("line break") << "a\r\n"
                                << "a\r\n";
    QTest::newRow("empty") << ""
                           << "";
  }

  void errorBoxFullStop() {
    QFETCH(QString, text);
    // No window is built here; the error box is called on the scripted dialogs directly.
    dialogs_->errorBox(text);
    QTEST(dialogs_->texts(ScriptedDialogs::Kind::Error).value(0), "shown");
    // Display text turns each CRLF into a single LF.
    QCOMPARE(Dialogs::displayText(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a\nb\n"));
  }

  void numberBoxPagesByTen() {
    varnopel::NumberBox box;
    box.setRange(0, 100000);
    box.setValue(5000);
    box.setSingleStep(100);
    // Up moves by the single step, 5000 to 5100. PageUp and PageDown move by 10 whatever the
    // single step is, giving 5110, then 5090 after two PageDowns, and the single step stays 100.
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.value(), 5100);
    QTest::keyClick(&box, Qt::Key_PageUp);
    QCOMPARE(box.value(), 5110);
    QTest::keyClick(&box, Qt::Key_PageDown);
    QTest::keyClick(&box, Qt::Key_PageDown);
    QCOMPARE(box.value(), 5090);
    QCOMPARE(box.singleStep(), 100);
  }

  void layoutRules() {
    makeForm();
    // The first window exists only to measure the menu bar height; the next makeForm replaces it.
    const int menuHeight = form_->menuBar()->sizeHint().height();
    // The bottom edge is the menu height plus 560, leaving a client area 560 pixels tall.
    makeForm(QByteArray("[POSITION]\r\nLeft=0\r\nTop=0\r\nRight=780\r\nBottom=") +
             QByteArray::number(menuHeight + 560));
    TVarnopelForm& form = *form_;
    form.FormCreate({});
    // The upper grid takes 55 percent of the client height, 560 * 55 / 100 = 308 pixels.
    QCOMPARE(named<QWidget>(form, "GridPanel1")->height(), 560 * 55 / 100);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 5000));
    // Tab sizes settle only after the window is shown, so the check retries. Each tab is a third
    // of the tab widget's width, so a 780-pixel widget would give 260-pixel tabs.
    QTRY_COMPARE_WITH_TIMEOUT(named<QTabWidget>(form, "PageControl1")->tabBar()->tabRect(0).width(),
                              named<QTabWidget>(form, "PageControl1")->width() / 3, 5000);
    QCOMPARE(named<QTabWidget>(form, "PageControl1")->tabBar()->tabRect(1).width(),
             named<QTabWidget>(form, "PageControl1")->width() / 3);
    // The lines radio button is inset by a twentieth of the grid's width, 39 pixels on a 780-pixel
    // grid.
    QCOMPARE(
        named<QRadioButton>(form, "RadioButton2Lines")->mapTo(named<QWidget>(form, "GridPanel1"), QPoint(0, 0)).x(),
        named<QWidget>(form, "GridPanel1")->width() / 20);
    // The clock panel is its text width plus 10 percent, so 150 pixels of text give a 165-pixel
    // panel.
    const int clockWidth = form.fontMetrics().horizontalAdvance(named<QLabel>(form, "StatusPanel0")->text()) * 11 / 10;
    QCOMPARE(named<QLabel>(form, "StatusPanel0")->width(), clockWidth);
    // The message panel takes more than half of the status bar.
    QVERIFY(named<QLabel>(form, "StatusPanel1")->width() > named<QStatusBar>(form, "StatusBar1")->width() / 2);

    // The Cancel button keeps its place relative to the centre.
    const int top = form.menuBar()->height();
    // The position below is measured from the bottom of the menu bar, so the client height
    // excludes it.
    const int clientHeight = form.height() - top;
    // At width 499 and client height 391 the button sits at (176, top + 262), and each 2 extra
    // pixels move it by 1; a 780 by 560 client puts it at (316, top + 346).
    QCOMPARE(named<QPushButton>(form, "Button0Cancel")->pos(),
             QPoint(176 + (form.width() - 499) / 2, top + 262 + (clientHeight - 391) / 2));

    // The close item hides the window; cleanup then destroys it.
    named<QAction>(form, "Close1")->trigger();
    QVERIFY(!form.isVisible());
  }
};

// QTEST_MAIN supplies main with an application object and runs each private slot; the moc include
// is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TVarnopelFormTest)
#include "TVarnopelFormTest.moc"
