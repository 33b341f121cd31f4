// The Help menu: the help page search, the About text and box, the Kyiv
// date line, and the maker's pages.
#include <QAction>
#include <QTabWidget>
#include <QSet>
#include <QRegularExpression>
#include <QMenu>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "FormFixture.h"
#include "Widgets.h"
#include "app/AboutBox.h"
#include "shell/HelpAbout.h"

using varnopel::TVarnopelForm;
using varnopel::test::FakeShellServices;
using varnopel::test::named;
using varnopel::test::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;

namespace {

// Contrast of two colours by their relative luminance: 1 (alike) to 21.
double Contrast(const QColor& a, const QColor& b) {
  // Each channel (0 to 1) is made linear, with small values divided by 12.92 and the rest put
  // through the 2.4 power curve, then weighted with green counting most, so black gives 0 and
  // white gives 1.
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  // Adding 0.05 to both keeps the ratio finite when one colour is black, and putting the larger
  // luminance on top makes the order of the arguments irrelevant: black and white give (1 + 0.05)
  // / (0 + 0.05) = 21, while any colour against itself gives 1.
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Each check drives the window's Help actions or calls the About helpers directly; opened pages
// and shown properties are read back from the recording shell_, and shown boxes from dialogs_.
class HelpAboutTest : public QObject, varnopel::test::FormFixture {
  Q_OBJECT

 private:
 private slots:
  // The installed help folder is a shared global, so it is emptied before every test; a value left
  // by an earlier test could otherwise let a help page be found where none should be.
  void init() {
    varnopel::HelpInstallFolder.clear();
    resetFixture();
    // The window is built with its settings in the temporary folder but is not shown.
    start({}, false);
  }

  void cleanup() {
    form_.reset();
    QCOMPARE(dialogs_->pending(), size_t(0));
  }

  // Every control the help page names (class="control", captions joined
  // by ／) carries that caption in the window, menus and list menu included.
  void helpPageNamesControlsByTheirCaptions() {
    QFile file(QStringLiteral(VARNOPEL_HELP_PAGE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());

    QSet<QString> captions;
    const auto add = [&](QString text) {
      // A trailing accelerator such as "(&O)" is cut off and any remaining '&' is dropped, so
      // "開く(&O)" becomes "開く" and "&Open" becomes "Open", matching how the page writes the
      // captions.
      text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$"))).remove(u'&');
      captions << text;
    };
    for (const QAbstractButton* b : form_->findChildren<QAbstractButton*>()) add(b->text());
    for (const QLabel* l : form_->findChildren<QLabel*>()) add(l->text());
    for (const QAction* a : form_->findChildren<QAction*>()) add(a->text());
    for (const QMenu* m : form_->findChildren<QMenu*>()) add(m->title());
    // Tab captions are not child widgets with text of their own, so they are read from the tab
    // widget one by one.
    const QTabWidget* tabs = named<QTabWidget>(*form_, "PageControl1");
    for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));

    int checked = 0;
    const QRegularExpression control(QStringLiteral("class=\"control\">([^<]+)<"));
    for (auto match = control.globalMatch(page); match.hasNext();) {
      // The captured text is whatever lies between '>' and the next '<'; "A／B" checks both A and
      // B.
      for (const QString& name : match.next().captured(1).split(u'／')) {
        ++checked;
        QVERIFY2(captions.contains(name), qPrintable(name));
      }
    }
    // Without this floor, a pattern that matched nothing would let the loop pass with no checks
    // made.
    QVERIFY(checked > 40);  // the page's tables were read
  }

  void helpPageIsFoundFolderByFolderUpwards() {
    const QString bin = temp_->filePath(QStringLiteral("opt/bin"));
    QVERIFY(QDir().mkpath(bin));
    // The search starts from the program's folder opt/bin, then goes up through opt and the
    // temporary folder to the root.
    shell_->program = bin + QStringLiteral("/varnopel.bin");

    // None anywhere up to the root.
    named<QAction>(*form_, "Help2")->trigger();
    // The wanted file name, varnopel.html, comes from the program name varnopel.bin with its
    // extension swapped.
    QCOMPARE(dialogs_->texts(Kind::Information),
             QStringList{QStringLiteral("ヘルプファイルがありません\r\n\r\nvarnopel.html")});
    QVERIFY(shell_->opened.isEmpty());

    // Two folders up: the extension is replaced, not added to.
    const QString page = temp_->filePath(QStringLiteral("varnopel.html"));
    // Opening for writing creates an empty file, which is enough to be found; the temporary QFile
    // closes at the end of the statement.
    QFile(page).open(QIODevice::WriteOnly);
    named<QAction>(*form_, "Help2")->trigger();
    QCOMPARE(shell_->opened, QStringList{page});

    // A nearer one wins.
    const QString nearer = temp_->filePath(QStringLiteral("opt/varnopel.html"));
    QFile(nearer).open(QIODevice::WriteOnly);
    named<QAction>(*form_, "Help2")->trigger();
    // The recorded pages build up over the triggers, so only the latest one is compared.
    QCOMPARE(shell_->opened.last(), nearer);
  }

  void helpPageFromTheInstalledFolder() {
    const QString doc = temp_->filePath(QStringLiteral("share/doc/varnopel"));
    QVERIFY(QDir().mkpath(doc));
    QFile(doc + QStringLiteral("/varnopel.html")).open(QIODevice::WriteOnly);
    // The first call finds the page in the folder it is given. The second gets no folder, and the
    // page is found under share/doc/varnopel beside the program's own bin folder.
    QCOMPARE(varnopel::FindHelpFile(QStringLiteral("/nowhere/bin/varnopel"), doc),
             doc + QStringLiteral("/varnopel.html"));
    // Installed under another prefix than the build was made for.
    QCOMPARE(varnopel::FindHelpFile(temp_->filePath(QStringLiteral("bin/varnopel")), QString()),
             doc + QStringLiteral("/varnopel.html"));
  }

  void screenLine_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("expected");
    // The percentage is dpi / 96, so 144 gives 150 and 120 gives 125.
    QTest::newRow("144") << 144 << "CurrentScreen 1920 x 1080 / 144dpi x 150%";
    QTest::newRow("96") << 96 << "CurrentScreen 1920 x 1080 / 96dpi x 100%";
    QTest::newRow("120") << 120 << "CurrentScreen 1920 x 1080 / 120dpi x 125%";
    // 100 / 96 is about 104.2 %, which is shown as 104.
    QTest::newRow("rounds half up") << 100 << "CurrentScreen 1920 x 1080 / 100dpi x 104%";
  }

  void screenLine() {
    QFETCH(int, dpi);
    QFETCH(QString, expected);
    QCOMPARE(varnopel::ScreenLine(1920, 1080, dpi), expected);
  }

  // Times are UTC; Kyiv's standard reckoning is UTC+2. In 2023 the last
  // Sundays are 26 March and 29 October.
  void ukraineTime_data() {
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QString>("expected");
    auto at = [](int month, int day, int hour, int minute) {
      // Every row's moment is given in UTC.
      return QDateTime(QDate(2023, month, day), QTime(hour, minute), Qt::UTC);
    };
    // At 01:00 UTC, adding two hours gives 03:00, so it is still standard time. One minute later
    // the clock reads 04:01 on summer time. The rows expect "Peace For" outside summer time and
    // "Peace for" inside it.
    QTest::newRow("March 03:00 is still winter")
        << at(3, 26, 1, 0) << "Peace For Ukraine\r\n26 березень 2023 неділя 03:00, Ukraine Standard Time";
    QTest::newRow("March 03:01 is summer")
        << at(3, 26, 1, 1)
        << "Peace for Ukraine\r\n26 березень 2023 неділя 04:01, Ukraine Standard Time (in Daylight Saving Time)";
    QTest::newRow("October 03:30 is still summer")
        << at(10, 29, 1, 30)
        << "Peace for Ukraine\r\n29 жовтень 2023 неділя 04:30, Ukraine Standard Time (in Daylight Saving Time)";
    QTest::newRow("October 04:00 is winter")
        << at(10, 29, 2, 0) << "Peace For Ukraine\r\n29 жовтень 2023 неділя 04:00, Ukraine Standard Time";
    // 22:30 UTC plus two hours is 00:30 on the next day, so the day, month, year and weekday all
    // roll over.
    QTest::newRow("new year in Kyiv before UTC")
        << QDateTime(QDate(2023, 12, 31), QTime(22, 30), Qt::UTC)
        << "Peace For Ukraine\r\n1 січень 2024 понеділок 00:30, Ukraine Standard Time";
  }

  void ukraineTime() {
    QFETCH(QDateTime, utc);
    QFETCH(QString, expected);
    QCOMPARE(varnopel::UkraineTimeText(utc), expected);
    // The same moment seen from another zone gives the same line.
    QCOMPARE(varnopel::UkraineTimeText(utc.toOffsetFromUtc(9 * 3600)), expected);
    QCOMPARE(varnopel::UkraineTimeText(utc.toOffsetFromUtc(-5 * 3600)), expected);
  }

  // Qt gives the screen divided by the scale and rounded; the About line
  // shows the device's own pixels and the scaled dots per inch.
  void deviceScreenMetrics_data() {
    QTest::addColumn<QSize>("device");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("dotsPerInch");
    QTest::newRow("1280 x 1024 at 150 %") << QSize(1280, 1024) << 1.5 << 144;
    QTest::newRow("3840 x 2160 at 150 %") << QSize(3840, 2160) << 1.5 << 144;
    QTest::newRow("1366 x 768 at 125 %") << QSize(1366, 768) << 1.25 << 120;
    QTest::newRow("1920 x 1080 at 125 %") << QSize(1920, 1080) << 1.25 << 120;
    QTest::newRow("2560 x 1600 at 200 %") << QSize(2560, 1600) << 2.0 << 192;
    QTest::newRow("1024 x 768 unscaled") << QSize(1024, 768) << 1.0 << 96;
  }

  void deviceScreenMetrics() {
    QFETCH(QSize, device);
    QFETCH(double, ratio);
    QFETCH(int, dotsPerInch);
    // This builds the size Qt would report. For example, 1366 / 1.25 = 1092.8 rounds to 1093 and
    // 768 / 1.25 = 614.4 rounds to 614. DeviceScreenMetrics must get back 1366 x 768 and 96 x 1.25
    // = 120 dpi despite that rounding.
    const QSize logical(qRound(device.width() / ratio), qRound(device.height() / ratio));
    const varnopel::ScreenMetrics metrics = varnopel::DeviceScreenMetrics(logical, 96.0, ratio);
    QCOMPARE(QSize(metrics.width, metrics.height), device);
    QCOMPARE(metrics.dotsPerInch, dotsPerInch);
  }

  // Run again by CTest on a scaled screen, with the line it must show.
  void aboutScreenLineOfThisScreen() {
    const QString expected = qEnvironmentVariable("VARNOPEL_EXPECTED_SCREEN_LINE");
    // When the variable is empty this check is skipped rather than failed.
    if (expected.isEmpty()) QSKIP("only on the scaled screen that CTest sets up");
    named<QAction>(*form_, "About1")->trigger();
    // Index 2 of the About text's lines is the screen line, as aboutText also expects.
    QCOMPARE(dialogs_->texts(Kind::About).value(0).split(QStringLiteral("\r\n")).value(2), expected);
  }

  void aboutText() {
    named<QAction>(*form_, "About1")->trigger();
    const QStringList shown = dialogs_->texts(Kind::About);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].endsWith(QStringLiteral("\r\n")));
    // chopped(2) removes the final CRLF, so the split does not end with an empty item.
    const QStringList lines = shown[0].chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 11);  // the date text brings two lines
    QCOMPARE(lines[0], QStringLiteral("varnopel V2.6 (2.6.0.0) Release Build"));
    QCOMPARE(lines[1], QStringLiteral("/opt/varnopel/bin/varnopel"));
    QVERIFY(lines[2].startsWith(QStringLiteral("CurrentScreen ")));
    QCOMPARE(lines[3], QString());
    QVERIFY(lines[5].contains(u'@'));
    QVERIFY(lines[6].startsWith(QStringLiteral("https://")) && lines[6].contains(QStringLiteral(".example")));
    QCOMPARE(lines[7], QStringLiteral("made in Japan"));
    QCOMPARE(lines[8], QString());
    QVERIFY(lines[9].startsWith(QStringLiteral("Peace ")));
    QVERIFY(lines[10].contains(QStringLiteral(", Ukraine Standard Time")));
    // Other files have no version.
    QCOMPARE(varnopel::FileVersionText(QStringLiteral("/bin/sh"), QStringLiteral("/opt/varnopel/bin/varnopel")),
             QString());
  }

  void aboutBoxIsAToolWindowWithHandOnOk() {
    varnopel::AboutBox box(QStringLiteral("a\r\nb\r\n"), form_.get());
    QVERIFY(box.windowFlags() & Qt::Tool);
    QVERIFY(!(box.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(box.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(box.windowTitle(), QStringLiteral("ヴァルノペル"));
    QCOMPARE(box.OkButton()->text(), QStringLiteral("OK"));
    QCOMPARE(box.OkButton()->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!box.Message()->autoFillBackground());
    // The CRLF pairs in the text given to the box come out as plain '\n' in the shown message.
    QCOMPARE(box.Message()->text(), QStringLiteral("a\nb\n"));
  }

  void aboutBoxPosition_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QPoint>("expected");
    // Centred: the owner's centre (400, 300) minus half the box (100, 50) gives (300, 250). Off
    // the left edge, x would be -500 + 300 - 100 = -300, so it is held at the work area's left
    // side, 0. Above the work area, y would be -150, so it is held at the top, 30.
    QTest::newRow("centred") << QRect(100, 100, 600, 400) << QPoint(300, 250);
    QTest::newRow("owner off the left edge") << QRect(-500, 100, 600, 400) << QPoint(0, 250);
    QTest::newRow("owner above the work area") << QRect(100, -300, 600, 400) << QPoint(300, 30);
  }

  void aboutBoxPosition() {
    QFETCH(QRect, owner);
    QFETCH(QPoint, expected);
    QCOMPARE(varnopel::AboutBoxPosition(owner, QSize(200, 100), QRect(0, 30, 1920, 1050)), expected);
  }

  void backgroundDirectionFollowsLowestBit() {
    auto paint = [](quint32 end) {
      // The image is 101 x 51 so that x 50 and y 25 are its middle column and row.
      QImage image(101, 51, QImage::Format_RGB32);
      QPainter painter(&image);
      QPalette light;
      light.setColor(QPalette::Base, Qt::white);
      light.setColor(QPalette::WindowText, Qt::black);
      varnopel::PaintAboutBackground(painter, image.rect(), end, light);
      return image;
    };
    // Odd: white on the left, the colour (0xBBGGRR) on the right.
    const QImage odd = paint(0x3080FF);  // red FF, green 80, blue 30; odd
    auto white = [](QColor c) { return c.red() >= 0xF8 && c.green() >= 0xF8 && c.blue() >= 0xF8; };
    // With the odd colour the gradient runs left to right, so any column is the same from top to
    // bottom. The tolerance of 3 allows for rounding along the blend.
    QVERIFY(white(odd.pixelColor(0, 25)));
    QVERIFY(qAbs(odd.pixelColor(100, 25).green() - 0x80) <= 3 && qAbs(odd.pixelColor(100, 25).blue() - 0x30) <= 3);
    QCOMPARE(odd.pixelColor(50, 0), odd.pixelColor(50, 50));
    const QImage even = paint(0x3080FE);
    // With the even colour the gradient runs from top to bottom instead, so the left and right
    // ends of a row match.
    QVERIFY(white(even.pixelColor(50, 0)));
    QVERIFY(qAbs(even.pixelColor(50, 50).red() - 0xFE) <= 3 && qAbs(even.pixelColor(50, 50).blue() - 0x30) <= 3);
    QCOMPARE(even.pixelColor(0, 25), even.pixelColor(100, 25));
  }

  // Whatever the palette and the colour drawn, the message's colour stands
  // out from both ends of the painted gradient.
  void aboutTextReadableOnItsGradient_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<quint32>("end");
    // The rows pair dark and light palettes with pale, dark and matching end colours, so the text
    // colour must adapt either way.
    const QColor darkBase(0x2a, 0x2a, 0x2a);
    const QColor lightText(0xe0, 0xe0, 0xe0);
    QTest::newRow("dark palette, white") << darkBase << lightText << quint32(0xFFFFFF);
    QTest::newRow("dark palette, pale yellow") << darkBase << lightText << quint32(0x80FFFF);
    QTest::newRow("dark palette, navy") << darkBase << lightText << quint32(0x400000);
    QTest::newRow("dark palette, black") << darkBase << lightText << quint32(0x000000);
    QTest::newRow("light palette, navy") << QColor(Qt::white) << QColor(Qt::black) << quint32(0x400001);
    QTest::newRow("grey text on grey base")
        << QColor(0x80, 0x80, 0x80) << QColor(0x90, 0x90, 0x90) << quint32(0x808080);
  }

  void aboutTextReadableOnItsGradient() {
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(quint32, end);
    QPalette palette;
    for (auto role : {QPalette::Base, QPalette::Window}) palette.setColor(role, base);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) palette.setColor(role, text);
    varnopel::AboutBox box(QStringLiteral("Peace for Ukraine"), nullptr);
    box.setPalette(palette);
    // The drawn colour is fixed so the gradient's far end is known.
    box.RandomColour = [end] { return end; };
    const QImage shot = box.grab().toImage();
    // The text colour is read from the message after the grab has painted, since that is where the
    // box sets it.
    const QColor shown = box.Message()->palette().color(QPalette::WindowText);
    // The gradient's two ends: top left, and the far side it runs to.
    const QPoint far = (end & 1) ? QPoint(shot.width() - 1, 0) : QPoint(0, shot.height() - 1);
    for (const QPoint& at : {QPoint(0, 0), far}) {
      const double contrast = Contrast(shown, shot.pixelColor(at));
      // The text must reach a contrast of at least 4.4 against both ends of the gradient.
      QVERIFY2(contrast >= 4.4,
               qPrintable(QStringLiteral("%1 on %2: %3").arg(shown.name(), shot.pixelColor(at).name()).arg(contrast)));
    }
  }

  void everyRepaintDrawsANewColour() {
    varnopel::AboutBox box(QStringLiteral("x"), nullptr);
    QList<quint32> colours{0x000002, 0x123457};
    box.RandomColour = [&] { return colours.takeFirst(); };
    // Each grab paints once and takes the next scripted colour.
    box.grab();
    QCOMPARE(box.LastColour(), quint32(0x000002));
    box.grab();
    QCOMPARE(box.LastColour(), quint32(0x123457));
    // The real generator stays within 24 bits.
    varnopel::AboutBox fresh(QStringLiteral("x"), nullptr);
    // A box left with its own generator must never give a value above 0xFFFFFE over 100 draws.
    for (int i = 0; i < 100; ++i) QVERIFY(fresh.RandomColour() <= 0xFFFFFE);
  }

  void makerPagesAndProgramProperties() {
    named<QAction>(*form_, "HomeSite1")->trigger();
    named<QAction>(*form_, "Donation1")->trigger();
    // The pages are recorded in trigger order, home page first.
    QCOMPARE(shell_->opened, (QStringList{QString::fromLatin1(varnopel::kMakerHomePage),
                                          QString::fromLatin1(varnopel::kMakerSupportPage)}));
    shell_->program = QCoreApplication::applicationFilePath();
    named<QAction>(*form_, "Properties1")->trigger();
    // The properties action shows the path held in shell_->program.
    QCOMPARE(shell_->propertiesShown, QStringList{shell_->program});
  }
};

// QTEST_MAIN makes the main function that runs every private slot in turn. The moc include
// supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(HelpAboutTest)
#include "HelpAboutTest.moc"
