#pragma once

#include "app/platform/permissions/PermissionBackend.h"

#include <QDBusConnection>

#include <expected>
#include <functional>

namespace minutari::app {

// The permissions on a Linux desktop. The microphone is granted when the audio server makes a record
// stream on its default input ready; system audio when `audioCaptureProbe` opens; notifications when the
// notification server advertises "actions" (the record prompt needs them), denied when it does not;
// screen recording when an X display opens. Without the service the answer is unknown. The places to
// change them are the volume control's input and recording tabs and the desktop's notification settings,
// each when installed.
class LinuxPermissions : public PermissionBackend {
 public:
  using Probe = std::function<std::expected<void, QString>()>;

  LinuxPermissions(const QDBusConnection& bus, Probe audioCaptureProbe);

  PermissionAnswer microphone() override;
  PermissionAnswer audioCapture() override;
  PermissionAnswer notifications() override;
  PermissionAnswer screenRecording() override;
  bool canOpenSystemSettings(const QString& kind) const override;
  void openSystemSettings(const QString& kind) override;

  // What a failed attempt says of access: refused ("Access denied", "permission"), or not known.
  static PermissionAnswer answerForFailure(const QString& error);

 private:
  QDBusConnection bus_;
  Probe audioCaptureProbe_;
};

}  // namespace minutari::app
