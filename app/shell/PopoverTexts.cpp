#include "app/shell/PopoverTexts.h"

#include "app/shell/ShellColours.h"
#include "app/shell/TrayAppearance.h"

#include <QLocale>

namespace minutari::app::PopoverTexts {

using namespace ShellColours;

QString phaseLabel(Phase phase) {
  switch (phase) {
    case Phase::idle: return QStringLiteral("Idle");
    case Phase::preparing: return QStringLiteral("Preparing…");
    case Phase::recording: return QStringLiteral("Recording");
    case Phase::stopping: return QStringLiteral("Stopping…");
    case Phase::finalizing: return QStringLiteral("Finalizing…");
    case Phase::done: return QStringLiteral("Done");
    case Phase::failed: return QStringLiteral("Failed");
  }
  return {};
}

QString subtitle(const ControllerState& state) {
  if (state.phase == Phase::idle || state.phase == Phase::failed) return {};
  return formatClock(static_cast<double>(state.durationSecs));
}

QColor phaseColour(Phase phase) {
  switch (phase) {
    case Phase::preparing: return orange();
    case Phase::recording: return red();
    case Phase::stopping:
    case Phase::finalizing: return yellow();
    case Phase::failed: return withOpacity(red(), 0.6);
    case Phase::idle:
    case Phase::done: break;
  }
  return withOpacity(secondary(), 0.4);
}

QString headline(const ControllerState& state) {
  if (state.phase == Phase::done && state.transcriptionFailed) return QStringLiteral("Saved, not transcribed");
  return phaseLabel(state.phase);
}

QColor headlineColour(const ControllerState& state) {
  if (state.phase == Phase::done && state.transcriptionFailed) return orange();
  return phaseColour(state.phase);
}

QString mainButtonLabel(Phase phase) {
  switch (phase) {
    case Phase::preparing:
    case Phase::recording: return QStringLiteral("Stop");
    case Phase::stopping:
    case Phase::finalizing: return QStringLiteral("…");
    case Phase::idle:
    case Phase::done:
    case Phase::failed: break;
  }
  return QStringLiteral("Record");
}

bool mainButtonEnabled(Phase phase) { return phase != Phase::stopping && phase != Phase::finalizing; }

MainAction mainAction(Phase phase) {
  if (phase == Phase::preparing || phase == Phase::recording) return MainAction::stop;
  if (phase == Phase::stopping) return MainAction::none;
  return MainAction::start;
}

bool showsCaptureSection(Phase phase) {
  return phase == Phase::preparing || phase == Phase::recording || phase == Phase::stopping || phase == Phase::finalizing;
}

bool showsSavedFiles(const ControllerState& state) { return state.lastSavedMic && state.lastSavedSys; }

QString outputDeviceTitle(const AudioOutputDevice& device) {
  return device.isVirtual ? device.name + QStringLiteral(" ⚠︎") : device.name;
}

std::optional<QString> virtualDeviceNote(const ControllerState& state) {
  for (const AudioOutputDevice& device : state.outputDevices) {
    if (device.id == state.captureDeviceID && device.isVirtual)
      return QStringLiteral("⚠︎ A virtual output: it may not carry the call's sound. Pick the device you hear the "
                            "call on.");
  }
  return std::nullopt;
}

QString windowCaptureText(const QString& title) { return title.isEmpty() ? QStringLiteral("capturing") : title; }

std::optional<Banner> permissionBanner(NotificationPermission permission) {
  if (permission == NotificationPermission::authorized) return std::nullopt;
  if (permission == NotificationPermission::denied)
    return Banner{QStringLiteral("bell.slash.fill"), orange(), QStringLiteral("Notifications disabled"),
                  QStringLiteral("Without them you'll only see the prompt in this popover. Open Settings to allow.")};
  return Banner{QStringLiteral("bell.badge"), orange(), QStringLiteral("Allow notifications?"),
                QStringLiteral("Minutari asks before recording a detected meeting.")};
}

float processingProgress(const ControllerState& state) {
  return state.phase == Phase::finalizing ? state.saveProgress : state.transcribeProgress;
}

QString formatBytes(int64_t bytes) {
  return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

}  // namespace minutari::app::PopoverTexts
