#include "app/support/MenuButton.h"

#include <QMenu>
#include <QToolButton>

namespace minutari::app {

void openMenuOnClick(QToolButton& button, QMenu* menu) {
  button.setMenu(menu);
  button.setPopupMode(QToolButton::DelayedPopup);
  QObject::connect(&button, &QToolButton::clicked, &button, &QToolButton::showMenu);
}

}  // namespace minutari::app
