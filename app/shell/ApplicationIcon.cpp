#include "app/shell/ApplicationIcon.h"

#include "app/platform/symbols/Symbols.h"

#include <QGuiApplication>
#include <QPalette>

namespace minutari::app {

QIcon applicationIcon() {
  return symbols::icon(QStringLiteral("MenuBarReel"), QGuiApplication::palette().color(QPalette::WindowText));
}

}  // namespace minutari::app
