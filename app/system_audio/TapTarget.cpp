#include "app/system_audio/TapTarget.h"

#include <QStringList>

namespace minutari::app {

QString TapTarget::label() const {
  QStringList numbers;
  for (uint32_t object : processObjects) numbers.append(QString::number(object));
  const auto name = kind == Kind::processes ? QStringLiteral("processes(") : QStringLiteral("globalExcluding(");
  return name + QLatin1Char('[') + numbers.join(QStringLiteral(", ")) + QStringLiteral("])");
}

}  // namespace minutari::app
