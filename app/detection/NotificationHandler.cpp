#include "app/detection/NotificationHandler.h"

#include "app/detection/DetectionLogging.h"
#include "app/platform/notifications/DesktopNotifications.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace minutari::app {

namespace {

QString unixSeconds() { return QString::number(QDateTime::currentSecsSinceEpoch()); }

}  // namespace

NotificationHandler::NotificationHandler(DesktopNotifications& notifications, std::chrono::milliseconds promptTimeout,
                                         QObject* parent)
    : QObject(parent), notifications_(notifications), promptTimeout_(promptTimeout) {}

NotificationHandler::~NotificationHandler() = default;

void NotificationHandler::bootstrap() {
  // The popover's "Request" bootstraps again; one connection serves every call.
  connect(&notifications_, &DesktopNotifications::actionInvoked, this, &NotificationHandler::onActionInvoked,
          Qt::UniqueConnection);
  refreshAuthorizationStatus();
}

void NotificationHandler::refreshOnActivation() {
  connect(&notifications_, &DesktopNotifications::serverChanged, this, [this] { refreshAuthorizationStatus(); });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) refreshAuthorizationStatus();
  });
}

void NotificationHandler::refreshAuthorizationStatus(std::function<void(AuthorizationStatus)> completion) {
  QPointer<NotificationHandler> guard(this);
  notifications_.readCapabilities([guard, completion = std::move(completion)](std::optional<QStringList> capabilities) {
    const AuthorizationStatus status = capabilities && capabilities->contains(QStringLiteral("actions"))
                                           ? AuthorizationStatus::authorized
                                           : AuthorizationStatus::denied;
    if (guard && guard->authorizationStatus_ != status) {
      guard->authorizationStatus_ = status;
      Q_EMIT guard->authorizationStatusChanged(status);
    }
    if (completion) completion(status);
  });
}

void NotificationHandler::postMeetingPrompt(const QString& bundleID, const QString& appName, Answer answer) {
  if (pending_.contains(bundleID)) {
    qCInfo(lcNotificationHandler).noquote() << QStringLiteral("prompt already pending for %1").arg(bundleID);
    return;
  }
  const QString identifier = QStringLiteral("meeting-prompt-%1-%2").arg(bundleID, unixSeconds());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(promptTimeout_).count();
  DesktopNotifications::Notification prompt{
      .summary = QStringLiteral("Record meeting in %1?").arg(appName),
      .body = QStringLiteral("Minutari detected mic activity. Tap Record to start; ignore for %1s and it'll start "
                             "automatically.")
                  .arg(seconds),
      .actions = {QStringLiteral("Record"), QStringLiteral("Record"), QStringLiteral("AlwaysRecord"),
                  QStringLiteral("Always record this app"), QStringLiteral("Dismiss"), QStringLiteral("Dismiss"),
                  QStringLiteral("default"), QStringLiteral("Record")},
      .hints = {{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}},
      .expireTimeoutMs = static_cast<int>(promptTimeout_.count()),
  };
  QPointer<NotificationHandler> guard(this);
  notifications_.notify(prompt, [guard, bundleID, identifier](std::expected<uint, QString> id) {
    if (!id) {
      qCCritical(lcNotificationHandler).noquote() << QStringLiteral("post prompt failed: %1").arg(id.error());
      return;
    }
    if (guard) guard->onPosted(bundleID, identifier, *id);
  });

  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, this, [this, bundleID] { onTimedOut(bundleID); });
  timer->start(promptTimeout_);
  pending_.emplace(bundleID, PendingPrompt{identifier, std::nullopt, timer, std::move(answer)});
}

void NotificationHandler::onPosted(const QString& bundleID, const QString& identifier, uint serverID) {
  const auto found = pending_.find(bundleID);
  if (found == pending_.end() || found->second.identifier != identifier) {
    // Answered, timed out or withdrawn before the server took it: it must not stay on screen.
    notifications_.close(serverID);
    return;
  }
  found->second.serverID = serverID;
  const auto early = std::ranges::find(earlyActions_, serverID, &std::pair<uint, QString>::first);
  const std::optional<QString> actionKey = early != earlyActions_.end() ? std::optional(early->second) : std::nullopt;
  forgetEarlyActionsOnceNoIDIsAwaited();
  if (actionKey) onActionInvoked(serverID, *actionKey);
}

bool NotificationHandler::aPromptAwaitsItsID() const {
  return std::ranges::any_of(pending_, [](const auto& entry) { return !entry.second.serverID; });
}

void NotificationHandler::forgetEarlyActionsOnceNoIDIsAwaited() {
  if (!aPromptAwaitsItsID()) earlyActions_.clear();
}

void NotificationHandler::postAutoStarted(const QString& appName) {
  notifications_.notify({.summary = QStringLiteral("Recording %1").arg(appName),
                         .body = QStringLiteral("Auto-record is on for this app. Tap the menu-bar icon to stop."),
                         .actions = {},
                         .hints = {{QStringLiteral("suppress-sound"), true}},
                         .expireTimeoutMs = -1},
                        [](const std::expected<uint, QString>&) {});
}

void NotificationHandler::withdrawPrompt(const QString& bundleID) {
  const auto prompt = takePending(bundleID);
  if (!prompt) return;
  if (prompt->serverID) notifications_.close(*prompt->serverID);
  qCInfo(lcNotificationHandler).noquote() << QStringLiteral("prompt %1 withdrawn: its meeting ended").arg(bundleID);
}

std::optional<NotificationHandler::PendingPrompt> NotificationHandler::takePending(const QString& bundleID) {
  auto node = pending_.extract(bundleID);
  if (node.empty()) return std::nullopt;
  node.mapped().timer->stop();
  node.mapped().timer->deleteLater();
  forgetEarlyActionsOnceNoIDIsAwaited();
  return std::move(node.mapped());
}

NotificationHandler::Choice NotificationHandler::choiceFor(const QString& actionKey) {
  if (actionKey == QLatin1StringView("Record") || actionKey == QLatin1StringView("default")) return Choice::record;
  if (actionKey == QLatin1StringView("AlwaysRecord")) return Choice::alwaysRecord;
  return Choice::dismiss;
}

void NotificationHandler::onActionInvoked(uint serverID, const QString& actionKey) {
  const auto found = std::find_if(pending_.begin(), pending_.end(),
                                  [serverID](const auto& entry) { return entry.second.serverID == serverID; });
  if (found == pending_.end()) {
    if (aPromptAwaitsItsID()) earlyActions_.emplace_back(serverID, actionKey);
    return;
  }
  const QString bundleID = found->first;
  auto prompt = takePending(bundleID);
  qCInfo(lcNotificationHandler).noquote() << QStringLiteral("user chose %1 for %2").arg(actionKey, bundleID);
  prompt->answer(choiceFor(actionKey));
}

void NotificationHandler::onTimedOut(const QString& bundleID) {
  auto prompt = takePending(bundleID);
  if (!prompt) return;
  if (prompt->serverID) notifications_.close(*prompt->serverID);
  qCInfo(lcNotificationHandler).noquote() << QStringLiteral("prompt %1 timed out → auto-start").arg(bundleID);
  prompt->answer(Choice::timedOut);
}

void NotificationHandler::openSystemSettings() {
  const std::pair<QString, QString> panes[] = {
      {QStringLiteral("gnome-control-center"), QStringLiteral("notifications")},
      {QStringLiteral("systemsettings"), QStringLiteral("kcm_notifications")},
  };
  for (const auto& [program, pane] : panes) {
    const QString path = QStandardPaths::findExecutable(program);
    if (!path.isEmpty() && QProcess::startDetached(path, {pane})) return;
  }
  qCWarning(lcNotificationHandler) << "no notification settings to open";
}

}  // namespace minutari::app
