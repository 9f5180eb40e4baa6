#include "tests/app/testing/UserHome.h"

#include <QDir>

namespace minutari::test {

QProcessEnvironment environmentInHome(const QString& home) {
  const QDir folder(home);
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
  environment.insert(QStringLiteral("MINUTARI_MODEL_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
  return environment;
}

}  // namespace minutari::test
