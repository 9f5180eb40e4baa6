#include "app/platform/permissions/LinuxPermissions.h"

#include "app/platform/pulse/DefaultInputCheck.h"
#include "app/platform/x11/ScreenCaptureAccess.h"

#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <utility>

namespace minutari::app {

namespace {

constexpr int notificationServerTimeoutMs = 3000;

struct Program {
  QString name;
  QStringList arguments;
};

// Where each kind can be changed, best first. pavucontrol numbers its tabs from 1: Playback, Recording,
// Output Devices, Input Devices, Configuration.
QList<Program> placesFor(const QString& kind) {
  if (kind == QStringLiteral("microphone")) return {{QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}}};
  if (kind == QStringLiteral("audio")) return {{QStringLiteral("pavucontrol"), {QStringLiteral("--tab=2")}}};
  if (kind == QStringLiteral("notifications")) {
    return {{QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
            {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}}};
  }
  return {};
}

std::optional<Program> installedPlaceFor(const QString& kind) {
  for (const Program& program : placesFor(kind)) {
    const QString path = QStandardPaths::findExecutable(program.name);
    if (!path.isEmpty()) return Program{path, program.arguments};
  }
  return std::nullopt;
}

PermissionAnswer answerOf(const std::expected<void, QString>& attempt) {
  return attempt ? PermissionAnswer::granted : LinuxPermissions::answerForFailure(attempt.error());
}

}  // namespace

LinuxPermissions::LinuxPermissions(const QDBusConnection& bus, Probe audioCaptureProbe)
    : bus_(bus), audioCaptureProbe_(std::move(audioCaptureProbe)) {}

PermissionAnswer LinuxPermissions::answerForFailure(const QString& error) {
  const QString lowered = error.toLower();
  if (lowered.contains(QStringLiteral("denied")) || lowered.contains(QStringLiteral("permission")))
    return PermissionAnswer::denied;
  return PermissionAnswer::unknown;
}

PermissionAnswer LinuxPermissions::microphone() { return answerOf(pulse::openDefaultInputBriefly()); }

PermissionAnswer LinuxPermissions::audioCapture() { return answerOf(audioCaptureProbe_()); }

PermissionAnswer LinuxPermissions::notifications() {
  const QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
  const QDBusMessage reply = bus_.call(request, QDBus::Block, notificationServerTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return PermissionAnswer::unknown;
  // Without actions a notification cannot ask whether to record: as good as no notifications.
  const bool actions = reply.arguments().constFirst().toStringList().contains(QStringLiteral("actions"));
  return actions ? PermissionAnswer::granted : PermissionAnswer::denied;
}

PermissionAnswer LinuxPermissions::screenRecording() {
  return screenCaptureAvailable() ? PermissionAnswer::granted : PermissionAnswer::unknown;
}

bool LinuxPermissions::canOpenSystemSettings(const QString& kind) const { return installedPlaceFor(kind).has_value(); }

void LinuxPermissions::openSystemSettings(const QString& kind) {
  if (const auto place = installedPlaceFor(kind)) QProcess::startDetached(place->name, place->arguments);
}

}  // namespace minutari::app
