#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <expected>
#include <functional>
#include <optional>

namespace minutari::app {

// The desktop's notification server (org.freedesktop.Notifications) on a session bus. Every call is
// asynchronous: its answer comes back on the calling thread's event loop.
class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  struct Notification {
    QString summary;
    // Plain text: escaped here when the server reads bodies as markup.
    QString body;
    // Pairs of action key and label; the key "default" is a click on the notification itself.
    QStringList actions;
    QVariantMap hints;
    // How long the server shows it: -1 for the server's choice.
    int expireTimeoutMs = -1;
  };
  using Posted = std::function<void(std::expected<uint, QString> id)>;
  using Capabilities = std::function<void(std::optional<QStringList> capabilities)>;

  explicit DesktopNotifications(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  // Posts; `posted` receives the server's id for the notification, or the error's text.
  void notify(const Notification& notification, Posted posted);
  void close(uint id);
  // What the server can do; none when no server answers. Also decides how later bodies are written.
  void readCapabilities(Capabilities done);

  // "&", "<" and ">" as markup entities.
  static QString escapedForMarkup(const QString& text);

 Q_SIGNALS:
  // The user chose an action of a notification (of any client; ids tell them apart).
  void actionInvoked(uint id, const QString& actionKey);
  // Another program now serves notifications, or none does.
  void serverChanged();

 private Q_SLOTS:
  void onActionInvoked(uint id, const QString& actionKey);

 private:
  QDBusConnection bus_;
  QDBusServiceWatcher serverWatcher_;
  bool bodyMarkup_ = false;
};

}  // namespace minutari::app
