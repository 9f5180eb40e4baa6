#include "app/shell/RecordingNotifications.h"

#include "app/platform/notifications/DesktopNotifications.h"
#include "app/support/Logging.h"

#include <QPointer>

namespace minutari::app {

namespace {

const QString openKey = QStringLiteral("open");

}  // namespace

RecordingNotifications::RecordingNotifications(DesktopNotifications& notifications, Services services, QObject* parent)
    : QObject(parent), notifications_(notifications), services_(std::move(services)) {
  connect(&notifications_, &DesktopNotifications::actionInvoked, this, &RecordingNotifications::onActionInvoked);
}

void RecordingNotifications::recovered(const QString& meetingID) {
  post(QStringLiteral("Recording recovered"),
       QStringLiteral("Minutari stopped during a recording; what was recorded is saved in the library."), meetingID);
}

void RecordingNotifications::startRefused(const QString& reason) {
  post(QStringLiteral("Recording not started"), reason, std::nullopt);
}

void RecordingNotifications::endedEarly(const QString& meetingID, const QString& reason) {
  post(QStringLiteral("Recording stopped early"), reason, meetingID);
}

void RecordingNotifications::post(const QString& summary, const QString& body, const std::optional<QString>& meetingID) {
  if (services_.popoverShown()) return;
  const QString open = QStringLiteral("Open");
  DesktopNotifications::Notification notification{.summary = summary, .body = body};
  if (meetingID) notification.actions = {openKey, open, QStringLiteral("default"), open};
  QPointer<RecordingNotifications> self(this);
  notifications_.notify(notification, [self, meetingID](std::expected<uint, QString> id) {
    if (!id) {
      qCWarning(lcApplication).noquote() << QStringLiteral("recording notification failed: %1").arg(id.error());
      return;
    }
    if (self && meetingID) self->meetings_.emplace(*id, *meetingID);
  });
}

void RecordingNotifications::onActionInvoked(uint serverID, const QString& actionKey) {
  const auto found = meetings_.find(serverID);
  if (found == meetings_.end()) return;
  const QString meetingID = found->second;
  meetings_.erase(found);
  if (actionKey == openKey || actionKey == QLatin1StringView("default")) services_.openMeeting(meetingID);
}

}  // namespace minutari::app
