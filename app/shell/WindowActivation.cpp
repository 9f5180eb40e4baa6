#include "app/shell/WindowActivation.h"

#include <QWidget>

namespace minutari::app {

void showInFront(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace minutari::app
