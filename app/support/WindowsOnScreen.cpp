#include "app/support/WindowsOnScreen.h"

#include "app/support/ScreenFit.h"

#include <QApplication>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace minutari::app {
namespace {

bool placedByTheUser(const QWidget& widget) {
  if (!widget.isWindow()) return false;
  // A window the window manager never sees is placed by whoever holds it: the tray item's window lives inside
  // the tray, where its position is the tray's to give and relative to the tray, not to the screen.
  if (widget.windowFlags().testFlag(Qt::BypassWindowManagerHint)) return false;
  const Qt::WindowType type = widget.windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

void fitOnScreen(QWidget& window) {
  const QMargins margins = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
  const QRect frame = window.geometry().marginsAdded(margins);
  const QRect fitted = fittedFrame(frame, availableGeometryAround(frame));
  if (fitted == frame) return;
  const QRect inside = fitted.marginsRemoved(margins);
  window.setMinimumSize(window.minimumSize().boundedTo(inside.size()));
  window.setGeometry(inside);
}

class OnScreen : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize && type != QEvent::WindowActivate &&
        type != QEvent::Hide)
      return false;
    if (!watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!placedByTheUser(*window)) return false;
    if (type == QEvent::Show) settling_.insert(window);
    if (type == QEvent::Hide) {
      settling_.remove(window);
      return false;
    }
    if (!settling_.contains(window) || fitting_) return false;
    if (type == QEvent::WindowActivate) settling_.remove(window);
    // Its own geometry change comes back here as a move and a resize.
    fitting_ = true;
    fitOnScreen(*window);
    fitting_ = false;
    return false;
  }

 private:
  QSet<QWidget*> settling_;
  bool fitting_ = false;
};

}  // namespace

void keepShownWindowsOnScreen() {
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  qApp->installEventFilter(new OnScreen(qApp));
}

}  // namespace minutari::app
