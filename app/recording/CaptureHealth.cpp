#include "app/recording/CaptureHealth.h"

#include "app/support/Logging.h"

namespace minutari::app {

namespace {

using Seconds = std::chrono::duration<double>;

constexpr float audibleAbove = 0.003F;
constexpr double gracePeriod = 15.0;
constexpr double micSilenceLimit = 60.0;
constexpr double farSideSilenceLimit = 45.0;
constexpr double micHeardLatelyLimit = 45.0;

double secondsBetween(CaptureHealth::Instant from, CaptureHealth::Instant to) { return Seconds(to - from).count(); }

}  // namespace

const QString CaptureHealth::micWarning =
    QStringLiteral("Microphone isn't capturing — check the input device and microphone permission.");
const QString CaptureHealth::sysWarning = QStringLiteral(
    "Can't hear the other side — system audio isn't being captured. Check the \"Screen & System Audio Recording\" "
    "permission and your output device.");

void CaptureHealth::begin(Instant now) {
  startedAt_ = now;
  sysLastAudio_.reset();
  micLastAudio_.reset();
}

CaptureHealth::Warnings CaptureHealth::evaluate(bool recording, float sys, float mic, Instant now,
                                                const Warnings& previous) {
  if (!recording || !startedAt_) return {};
  const double elapsed = secondsBetween(*startedAt_, now);
  if (sys > audibleAbove) sysLastAudio_ = now;
  if (mic > audibleAbove) micLastAudio_ = now;
  if (elapsed < gracePeriod) return previous;

  Warnings next;
  if (!micLastAudio_ && elapsed > micSilenceLimit) next.mic = micWarning;
  if (next.mic && next.mic != previous.mic)
    qCWarning(lcRecordingController).noquote()
        << QStringLiteral("recording: mic watchdog tripped — no mic audio in %1s").arg(elapsed, 0, 'f', 0);

  const double sysSilent = sysLastAudio_ ? secondsBetween(*sysLastAudio_, now) : elapsed;
  const bool micHeardLately = micLastAudio_ && secondsBetween(*micLastAudio_, now) < micHeardLatelyLimit;
  if (micHeardLately && sysSilent >= farSideSilenceLimit) next.sys = sysWarning;
  if (next.sys && next.sys != previous.sys)
    qCWarning(lcRecordingController).noquote()
        << QStringLiteral("recording: system-audio watchdog tripped — far-end silent %1s while mic active (elapsed %2s)")
               .arg(sysSilent, 0, 'f', 0)
               .arg(elapsed, 0, 'f', 0);
  return next;
}

}  // namespace minutari::app
