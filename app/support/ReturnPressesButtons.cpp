#include "app/support/ReturnPressesButtons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <utility>

namespace minutari::app {
namespace {

bool isReturn(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A button Qt leaves Return to: a tool button, or a push button that is neither a dialog's auto-default button
// nor a default button.
bool leftWithoutReturn(QObject* object) {
  if (qobject_cast<QToolButton*>(object)) return true;
  const auto* push = qobject_cast<QPushButton*>(object);
  return push && !push->autoDefault() && !push->isDefault();
}

class ReturnPress : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !leftWithoutReturn(watched)) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!isReturn(key)) return false;
    auto* button = static_cast<QAbstractButton*>(watched);
    // Held down, the key presses once, as a held Space does.
    if (!key.isAutoRepeat()) button->animateClick();
    return true;
  }
};

}  // namespace

void pressFocusedButtonsWithReturn() {
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  qApp->installEventFilter(new ReturnPress(qApp));
}

}  // namespace minutari::app
