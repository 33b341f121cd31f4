#pragma once
// The cell of a split-mode radio button: the button sits an indent to the
// right of the cell's left edge. The indent gives way where the caption
// would not fit, so the cell never needs more than the button itself.
#include <QAbstractButton>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

namespace varnopel {

class RadioCell : public QWidget {
 public:
  RadioCell(QAbstractButton* button, QWidget* parent) : QWidget(parent), button_(button) {
    button_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }

  void setIndent(int indent) {
    if (indent == indent_) return;
    indent_ = indent;
    Place();
  }
  int indent() const { return indent_; }

  QSize sizeHint() const override { return button_->sizeHint(); }
  QSize minimumSizeHint() const override { return button_->minimumSizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Place();
  }
  bool event(QEvent* event) override {
    // The button's caption or font changed: the grid asks again.
    if (event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      Place();
    }
    return QWidget::event(event);
  }

 private:
  void Place() {
    const int x = std::clamp(width() - button_->sizeHint().width(), 0, std::max(0, indent_));
    button_->setGeometry(x, 0, width() - x, height());
  }

  QAbstractButton* button_;
  int indent_ = 0;
};

}  // namespace varnopel
