// Every caption of the window fits its control, in the desktop's font and in
// one half as big again, at the start size and at the smallest size the
// window allows; where they fit, the grid keeps its equal columns.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>

#include "FormFixture.h"

using namespace varnopel;
using varnopel::test::named;

namespace {

// Lets the layouts answer the posted requests of the last change.
void Settle() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// "name: text needs N x H, has W x H" for every shown caption that its
// control cuts, or that lies partly outside its parent.
QStringList Clipped(const QWidget& window) {
  QStringList faults;
  const auto check = [&faults](const QWidget* w, const QString& text, const QRect& room, int extra = 0) {
    const QFontMetrics metrics(w->font());
    const QSize needed(metrics.horizontalAdvance(text) + extra, metrics.height());
    const bool inside = w->parentWidget() == nullptr || w->parentWidget()->rect().contains(w->geometry());
    if (room.width() < needed.width() || room.height() < needed.height() || !inside)
      faults << QStringLiteral("%1 \"%2\": needs %3 x %4, has %5 x %6%7")
                    .arg(w->objectName(), text)
                    .arg(needed.width())
                    .arg(needed.height())
                    .arg(room.width())
                    .arg(room.height())
                    .arg(inside ? QString() : QStringLiteral(", outside its parent"));
  };
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    QStyle* style = w->style();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      if (button->text().isEmpty()) continue;
      QStyleOptionButton option;
      option.initFrom(button);
      option.rect = button->rect();
      option.text = button->text();
      option.icon = button->icon();
      option.iconSize = button->iconSize();
      QStyle::SubElement contents = QStyle::SE_PushButtonContents;
      int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
      if (qobject_cast<const QRadioButton*>(w)) contents = QStyle::SE_RadioButtonContents, icon = 0;
      if (qobject_cast<const QCheckBox*>(w)) contents = QStyle::SE_CheckBoxContents, icon = 0;
      check(w, button->text(), style->subElementRect(contents, &option, button), icon);
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->text().isEmpty() || label->wordWrap()) continue;
      check(w, label->text(), label->contentsRect().marginsRemoved(QMargins(label->margin(), 0, label->margin(), 0)));
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
      const int padding = style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
      for (int i = 0; i < tabs->count(); ++i) check(w, tabs->tabText(i), tabs->tabRect(i), padding);
    }
  }
  return faults;
}

}  // namespace

class LayoutFitTest : public QObject, varnopel::test::FormFixture {
  Q_OBJECT

 private:
  QFont desktopFont_;

  // The window shown in the desktop's font scaled by `scale`.
  TVarnopelForm& startScaled(double scale) {
    QFont font = desktopFont_;
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale);
    else font.setPixelSize(qRound(font.pixelSize() * scale));
    QApplication::setFont(font);
    TVarnopelForm& form = start();
    if (!QTest::qWaitForWindowExposed(&form, 5000)) qFatal("the window was not shown");
    Settle();
    return form;
  }

  static int Width(const QWidget& form, const char* name) { return named<QWidget>(form, name)->width(); }

 private slots:
  void initTestCase() { desktopFont_ = QApplication::font(); }
  void init() { resetFixture(); }
  void cleanup() {
    finishFixture();
    QApplication::setFont(desktopFont_);
  }

  void captionsFit_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("smallest");
    QTest::newRow("scale 1, start size") << 1.0 << false;
    QTest::newRow("scale 1, smallest size") << 1.0 << true;
    QTest::newRow("scale 1.5, start size") << 1.5 << false;
    QTest::newRow("scale 1.5, smallest size") << 1.5 << true;
  }

  void captionsFit() {
    QFETCH(double, scale);
    QFETCH(bool, smallest);
    TVarnopelForm& form = startScaled(scale);
    if (smallest) {
      form.resize(1, 1);
      Settle();
      QCOMPARE(form.size(), form.minimumSize());
    }
    QCOMPARE(Clipped(form), QStringList());
  }

  // A label's text that grows after a load widens the window's smallest size.
  void longerLabelTextWidensTheWindow() {
    TVarnopelForm& form = startScaled(1.0);
    form.resize(1, 1);
    Settle();
    const int before = form.width();
    named<QLabel>(form, "Label1InFile")
        ->setText(QStringLiteral("1,234,567,890 行 / 1234 ファイル (UTF-16 BE) 1,234,567,890 行 / 1234 ファイル"));
    Settle();
    form.resize(1, 1);
    Settle();
    QVERIFY2(form.width() > before, qPrintable(QString::number(form.width())));
    QCOMPARE(Clipped(form), QStringList());
  }

  // Well above the smallest size the columns are fifths again.
  void equalColumnsWhereCaptionsFit() {
    TVarnopelForm& form = startScaled(1.0);
    form.resize(form.minimumWidth() * 2, form.height());
    Settle();
    const int column = Width(form, "Label4InFile");
    for (const char* name : {"NumberBox1Files", "CheckBox3Distribute", "Button3Exec", "Button4Open"})
      QVERIFY2(qAbs(Width(form, name) - column) <= 1, name);
    // Two columns and the 6 pixels between them.
    QVERIFY(qAbs(Width(form, "Label2Lines") - (2 * column + 6)) <= 1);
    QCOMPARE(named<QRadioButton>(form, "RadioButton1Files")->mapTo(named<QWidget>(form, "GridPanel1"), QPoint()).x(),
             Width(form, "GridPanel1") / 20);
  }
};

QTEST_MAIN(LayoutFitTest)
#include "LayoutFitTest.moc"
