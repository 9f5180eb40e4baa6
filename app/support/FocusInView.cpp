#include "app/support/FocusInView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>

namespace minutari::app {

namespace {

// Watches the focus for one area; it lives as the area's child.
class FocusKeeper : public QObject {
 public:
  explicit FocusKeeper(QScrollArea& area) : QObject(&area), area_(area) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || watched != focused_.data()) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || partlyInView(*focused_)) return false;
    area_.ensureWidgetVisible(focused_);
    return true;
  }

 private:
  void follow(QWidget* now) {
    if (focused_) focused_->removeEventFilter(this);
    focused_ = nullptr;
    QWidget* content = area_.widget();
    if (now == nullptr || content == nullptr || !content->isAncestorOf(now)) return;
    focused_ = now;
    now->installEventFilter(this);
    if (!inView(*now)) area_.ensureWidgetVisible(now);
  }

  // Wholly in view, or, for a control taller or wider than the view (the transcript), partly.
  bool inView(const QWidget& control) const {
    const QRect place = placeInView(control);
    const QRect seen = area_.viewport()->rect();
    if (seen.contains(place)) return true;
    const bool larger = place.height() > seen.height() || place.width() > seen.width();
    return larger && seen.intersects(place);
  }

  // A key acts on what the user can see of a control, however little; only one wholly scrolled away is
  // brought back before it takes keys.
  bool partlyInView(const QWidget& control) const {
    return area_.viewport()->rect().intersects(placeInView(control));
  }

  // Where the control lies in the viewport's coordinates, inside or outside what it shows.
  QRect placeInView(const QWidget& control) const {
    return {control.mapTo(area_.viewport(), QPoint()), control.size()};
  }

  QScrollArea& area_;
  QPointer<QWidget> focused_;
};

}  // namespace

void keepFocusInView(QScrollArea& area) { new FocusKeeper(area); }

}  // namespace minutari::app
