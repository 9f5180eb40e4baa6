#include "app/shell/DemoModeShortcut.h"

#include <QKeyEvent>

namespace minutari::app {

namespace {

// X11's Lock bit in a key event's state; Qt keeps Caps Lock out of its own modifiers.
constexpr quint32 x11LockMask = 0x2;

}  // namespace

DemoModeShortcut::DemoModeShortcut(std::function<void()> trigger, QObject* parent)
    : QObject(parent), trigger_(std::move(trigger)) {}

bool DemoModeShortcut::matches(const QKeyEvent& event) {
  const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
  if (event.modifiers() != all) return false;
  if ((event.nativeModifiers() & x11LockMask) != 0) return false;
  return event.key() == Qt::Key_D;
}

bool DemoModeShortcut::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && matches(*static_cast<QKeyEvent*>(event))) {
    trigger_();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace minutari::app
