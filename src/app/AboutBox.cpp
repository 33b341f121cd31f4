/*
 * Paints and places the About box, a dialog whose background is a gradient from the palette's base
 * colour to a random colour, with the message label drawn transparently over it. AboutPaintColours
 * chooses a text colour readable on the base, then pulls the random end colour toward the base by
 * bisection until the text keeps a 4.5 : 1 contrast. PaintAboutBackground fills with that
 * gradient, and paintEvent draws a new colour only when the whole box repaints. UpdateTextColour
 * gives the label the same text colour and runs again on every palette change.
 */
#include "app/AboutBox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "dialogs/Dialogs.h"
#include "app/Icons.h"

namespace varnopel {

namespace {

constexpr double kReadableContrast = 4.5;

double Luminance(const QColor& colour) {
  const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// Symmetric in its arguments; ranges from 1 for equal colours to 21 for black on white, since (1 +
// 0.05) / (0 + 0.05) = 21.
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Per-channel linear blend: t = 0 gives `from`, t = 1 gives `to`, t = 0.5 the midpoint. The result
// is opaque whatever the inputs' alpha.
QColor Mix(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                          float(from.greenF() + (to.greenF() - from.greenF()) * t),
                          float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

}  // namespace

AboutColours AboutPaintColours(const QPalette& palette, quint32 end) {
  AboutColours colours;
  colours.from = palette.color(QPalette::Active, QPalette::Base);
  colours.text = palette.color(QPalette::Active, QPalette::WindowText);
  if (Contrast(colours.text, colours.from) < kReadableContrast)
    colours.text = Contrast(Qt::black, colours.from) >= Contrast(Qt::white, colours.from) ? Qt::black : Qt::white;
  // The low byte is red, so 0x0000FF gives pure red and 0xFF0000 pure blue.
  colours.to = QColor(int(end & 0xFF), int((end >> 8) & 0xFF), int((end >> 16) & 0xFF));
  if (Contrast(colours.text, colours.to) >= kReadableContrast) return colours;
  // The base is readable; find how far toward the colour the text stays so.
  double readable = 0, unreadable = 1;
  // Bisection between the base (t = 0, readable, because the text was chosen against it) and the
  // full colour (t = 1, known unreadable here). After 16 halvings the gap is 1/65536, and
  // `readable` is the last t that passed.
  for (int i = 0; i < 16; ++i) {
    const double t = (readable + unreadable) / 2;
    (Contrast(colours.text, Mix(colours.from, colours.to, t)) >= kReadableContrast ? readable : unreadable) = t;
  }
  colours.to = Mix(colours.from, colours.to, readable);
  return colours;
}

void PaintAboutBackground(QPainter& painter, const QRect& area, quint32 end, const QPalette& palette) {
  const AboutColours colours = AboutPaintColours(palette, end);
  // The lowest bit picks the direction, so about half the random colours run across and half run
  // down.
  const bool horizontal = end & 1;
  QLinearGradient gradient(area.topLeft(), horizontal ? area.topRight() : area.bottomLeft());
  gradient.setColorAt(0, colours.from);
  gradient.setColorAt(1, colours.to);
  painter.fillRect(area, gradient);
}

QPoint AboutBoxPosition(const QRect& owner, const QSize& box, const QRect& workArea) {
  // Centres the box over the owner with integer halves. For example, an owner 400 wide at x = 100
  // and a box 200 wide give x = 100 + 100 = 200.
  QPoint at(owner.left() + (owner.width() - box.width()) / 2, owner.top() + (owner.height() - box.height()) / 2);
  // Only the left and top edges are kept in the work area. An empty work area (no screen) has left
  // and top 0, so the box is clamped to (0, 0).
  at.setX(std::max(at.x(), workArea.left()));
  at.setY(std::max(at.y(), workArea.top()));
  return at;
}

AboutBox::AboutBox(const QString& text, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(Dialogs::caption());
  // The default generator; it is a public member, so it can be swapped for a fixed sequence.
  RandomColour = [] { return quint32(QRandomGenerator::global()->bounded(0xFFFFFF)); };

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("AboutIcon"));
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(ApplicationIcon().pixmap(side, side));
  icon->setAlignment(Qt::AlignTop);

  message_ = new QLabel(Dialogs::displayText(text), this);
  message_->setObjectName(QStringLiteral("AboutMessage"));
  message_->setAutoFillBackground(false);  // the gradient shows through the text
  message_->setAttribute(Qt::WA_TranslucentBackground);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setCursor(Qt::ArrowCursor);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("AboutOk"));
  ok_->setCursor(Qt::PointingHandCursor);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addSpacing(8);
  row->addWidget(message_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addStretch();
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addLayout(buttons);
  column->setSizeConstraint(QLayout::SetFixedSize);  // sized to the text, not resizable
  UpdateTextColour();
}

void AboutBox::UpdateTextColour() {
  // The text colour depends only on the palette's base and text, never on `end`, so any end value
  // gives the same result.
  const QColor text = AboutPaintColours(palette(), 0xFFFFFF).text;
  QPalette colours = message_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) colours.setColor(group, QPalette::WindowText, text);
  message_->setPalette(colours);
}

void AboutBox::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) UpdateTextColour();
}

void AboutBox::PlaceOverOwner() {
  adjustSize();
  QWidget* owner = parentWidget();
  if (!owner) return;
  // Falls back to the primary screen when the owner reports none.
  QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect();
  move(AboutBoxPosition(owner->frameGeometry(), frameGeometry().size(), work));
}

void AboutBox::paintEvent(QPaintEvent* event) {
  // A new colour for every repaint of the whole box. A part repainted
  // alone (behind the transparent text, say) keeps the colour around it, or
  // the box would turn into a patchwork.
  if (!painted_ || event->rect().contains(rect())) lastColour_ = RandomColour();
  painted_ = true;
  QPainter painter(this);
  PaintAboutBackground(painter, rect(), lastColour_, palette());
}

}  // namespace varnopel
