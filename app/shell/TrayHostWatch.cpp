#include "app/shell/TrayHostWatch.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace minutari::app {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

TrayHostWatch::TrayHostWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(bus), watcher_(watcherService, bus, QDBusServiceWatcher::WatchForRegistration) {
  // A watcher may come up before the host that shows its items, which then registers with it.
  connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    if (statusNotifierHostRegistered()) Q_EMIT trayStarted();
  });
  bus_.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
               SLOT(hostRegistered()));
  connect(&xembed_, &XEmbedTrayWatch::trayStarted, this, &TrayHostWatch::trayStarted);
}

bool TrayHostWatch::trayExists() const { return statusNotifierHostRegistered() || xembed_.trayRuns(); }

void TrayHostWatch::hostRegistered() { Q_EMIT trayStarted(); }

// What Qt asks before it shows an item through the watcher.
bool TrayHostWatch::statusNotifierHostRegistered() const {
  QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  // A watcher the bus would start on demand is no panel.
  get.setAutoStartService(false);
  const QDBusMessage reply = bus_.call(get);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

}  // namespace minutari::app
