#include "mcp/demo_setting.hpp"

#include <QSettings>

namespace minutari::mcp {

bool demo_mode_on() {
  // The application's own settings file, as its QSettings (organisation and name "Minutari") keeps it.
  const QSettings settings(QStringLiteral("Minutari"), QStringLiteral("Minutari"));
  return settings.value(QStringLiteral("MnutaDemoMode"), false).toBool();
}

}  // namespace minutari::mcp
