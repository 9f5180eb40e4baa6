#include "app/recording/CaptureNotices.h"

namespace minutari::app {

void CaptureNotices::microphoneLost(const QString& replacement) {
  mic_ = replacement.isEmpty() ? QStringLiteral("Microphone disconnected — waiting for an input device")
                               : QStringLiteral("Microphone disconnected — recording from %1").arg(replacement);
}

void CaptureNotices::outputLost(bool serverLost) {
  serverLost_ = serverLost;
  sys_ = serverLost ? QStringLiteral("Audio server stopped — reconnecting…")
                    : QStringLiteral("Output device disconnected — waiting for another");
}

void CaptureNotices::outputResumed(const QString& device) {
  sys_ = serverLost_ ? QStringLiteral("Audio server restarted — recording system audio from %1").arg(device)
                     : QStringLiteral("Output device disconnected — recording from %1").arg(device);
}

CaptureHealth::Warnings CaptureNotices::over(CaptureHealth::Warnings warnings) const {
  if (mic_) warnings.mic = mic_;
  if (sys_) warnings.sys = sys_;
  return warnings;
}

}  // namespace minutari::app
