#include "app/support/ShownWindows.h"

#include "app/support/WindowRole.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QWindow>

namespace minutari::app {
namespace {

bool listed(const QWindow& window) {
  if (!window.isVisible() || window.type() == Qt::Desktop) return false;
  if (window.type() != Qt::Popup) return true;
  const QAccessibleInterface* root = window.accessibleRoot();
  return root != nullptr && root->object() != nullptr && readsAsWindow(*root->object());
}

QObjectList shownWindows() {
  QObjectList windows;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!listed(*window)) continue;
    if (const QAccessibleInterface* root = window->accessibleRoot(); root != nullptr && root->object() != nullptr) {
      windows.append(root->object());
    }
  }
  return windows;
}

class ShownWindowsApplication : public QAccessibleApplication {
 public:
  int childCount() const override { return static_cast<int>(shownWindows().size()); }

  QAccessibleInterface* child(int index) const override {
    const QObjectList windows = shownWindows();
    return index >= 0 && index < windows.size() ? QAccessible::queryAccessibleInterface(windows.at(index)) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    return child == nullptr ? -1 : static_cast<int>(shownWindows().indexOf(child->object()));
  }
};

QAccessibleInterface* shownWindowsApplication(const QString& className, QObject* object) {
  Q_UNUSED(className);
  return object != nullptr && object == qApp ? new ShownWindowsApplication : nullptr;
}

}  // namespace

void listShownWindowsUnderTheApplication() {
  QAccessible::installFactory(shownWindowsApplication);
  if (qApp == nullptr) return;
  QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(qApp);
  if (earlier != nullptr && dynamic_cast<ShownWindowsApplication*>(earlier) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
  }
}

}  // namespace minutari::app
