#include "app/platform/notifications/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace minutari::app {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  return message;
}

// Hands the reply of an asynchronous call to `handle` on this thread, then drops the watcher.
template <class Reply, class Handle>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& message, QObject* context, Handle handle) {
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, handle = std::move(handle)] {
    handle(Reply(*watcher));
    watcher->deleteLater();
  });
}

}  // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), serverWatcher_(service, bus, QDBusServiceWatcher::WatchForOwnerChange) {
  bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
  connect(&serverWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopNotifications::serverChanged);
}

void DesktopNotifications::notify(const Notification& notification, Posted posted) {
  const QString body = bodyMarkup_ ? escapedForMarkup(notification.body) : notification.body;
  const QDBusMessage message = call(QStringLiteral("Notify"), {QStringLiteral("Minutari"), 0U, QString(),
                                                               notification.summary, body, notification.actions,
                                                               notification.hints, notification.expireTimeoutMs});
  whenAnswered<QDBusPendingReply<uint>>(bus_, message, this, [posted = std::move(posted)](const QDBusPendingReply<uint>& reply) {
    if (reply.isError()) return posted(std::unexpected(reply.error().message()));
    posted(reply.value());
  });
}

void DesktopNotifications::close(uint id) { bus_.asyncCall(call(QStringLiteral("CloseNotification"), {id})); }

void DesktopNotifications::readCapabilities(Capabilities done) {
  whenAnswered<QDBusPendingReply<QStringList>>(
      bus_, call(QStringLiteral("GetCapabilities")), this,
      [this, done = std::move(done)](const QDBusPendingReply<QStringList>& reply) {
        if (reply.isError()) {
          bodyMarkup_ = false;
          return done(std::nullopt);
        }
        bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
        done(reply.value());
      });
}

QString DesktopNotifications::escapedForMarkup(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('&')) {
      escaped += QStringLiteral("&amp;");
    } else if (c == QLatin1Char('<')) {
      escaped += QStringLiteral("&lt;");
    } else if (c == QLatin1Char('>')) {
      escaped += QStringLiteral("&gt;");
    } else {
      escaped += c;
    }
  }
  return escaped;
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey) { Q_EMIT actionInvoked(id, actionKey); }

}  // namespace minutari::app
