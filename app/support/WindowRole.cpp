#include "app/support/WindowRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace minutari::app {

namespace {

const char* const windowRoleProperty = "minutariReadAsWindow";

QAccessibleInterface* windowInterface(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr || !readsAsWindow(*widget)) return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void readAsWindow(QWidget& window) {
  static const bool installed = [] {
    QAccessible::installFactory(windowInterface);
    return true;
  }();
  (void)installed;
  window.setProperty(windowRoleProperty, true);
}

bool readsAsWindow(const QObject& object) { return object.property(windowRoleProperty).toBool(); }

}  // namespace minutari::app
