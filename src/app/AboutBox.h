#pragma once
// The About box: a small tool window with the program's icon, its text on a
// gradient that changes colour at every repaint, and one OK button.
#include <QColor>
#include <QDialog>
#include <QPalette>
#include <QRect>

#include <functional>

class QLabel;
class QPainter;
class QPushButton;

namespace varnopel {

// The colours of one repaint: the text, and the gradient from the palette's
// base colour (white in a light palette) to `end` (0xBBGGRR). The text is
// the palette's, or black or white where that would not stand out from the
// base; `end` is drawn toward the base just as far as the text needs to stay
// readable on it too (a contrast of 4.5 : 1), so dark palettes and dark
// colours keep the text legible.
struct AboutColours {
  QColor text;
  QColor from;
  QColor to;
};
AboutColours AboutPaintColours(const QPalette& palette, quint32 end);

// Fills `area` with the gradient of AboutPaintColours: left to right when
// `end` is odd, top to bottom when it is even.
void PaintAboutBackground(QPainter& painter, const QRect& area, quint32 end, const QPalette& palette);
// Centred over `owner`, then moved right or down so that the top-left
// corner lies inside `workArea`.
QPoint AboutBoxPosition(const QRect& owner, const QSize& box, const QRect& workArea);

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  AboutBox(const QString& text, QWidget* owner);

  QLabel* Message() const { return message_; }
  QPushButton* OkButton() const { return ok_; }
  // The colour of the last paint; tests replace the generator.
  quint32 LastColour() const { return lastColour_; }
  std::function<quint32()> RandomColour;

  // Places the box by AboutBoxPosition over its owner's monitor.
  void PlaceOverOwner();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QLabel* message_ = nullptr;
  QPushButton* ok_ = nullptr;
  quint32 lastColour_ = 0;
  bool painted_ = false;
  // The message in the text colour that suits the palette.
  void UpdateTextColour();
};

}  // namespace varnopel
