#include "tests/app/testing/DesktopFileManager.h"

#include <QDBusMessage>
#include <QUrl>

namespace minutari::test {
namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");

}  // namespace

DesktopFileManager::DesktopFileManager(const PrivateBus& bus) : bus_(bus) {
  running_ = bus_.startMock(mock_, service, {service, path, service}) &&
             bus_.callMock(service, path, QStringLiteral("AddMethod"),
                           {QString(), QStringLiteral("ShowItems"), QStringLiteral("ass"), QString(), QString()})
                     .type() != QDBusMessage::ErrorMessage;
}

QStringList DesktopFileManager::shownFiles() const {
  QStringList files;
  for (const QVariantList& call : bus_.mockCalls(service, path, QStringLiteral("ShowItems"))) {
    for (const QString& uri : call.value(0).toStringList()) files.append(QUrl(uri).toLocalFile());
  }
  return files;
}

}  // namespace minutari::test
