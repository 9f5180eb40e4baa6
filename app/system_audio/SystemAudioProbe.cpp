#include "app/system_audio/SystemAudioProbe.h"

#include "app/support/SerialQueue.h"
#include "app/system_audio/SystemTap.h"

#include <thread>

namespace minutari::app {

std::expected<void, QString> probeSystemAudioCapture(std::chrono::milliseconds length) {
  SerialQueue queue(QStringLiteral("minutari.system-audio-probe"));
  SystemTap tap;
  if (auto activated = tap.activate(TapTarget::allOutput()); !activated) return activated;
  if (auto running = tap.run(queue, [](std::span<const float>, SystemTrackTiming::Instant) {}, [](SystemTap&) {}); !running) return running;
  std::this_thread::sleep_for(length);
  tap.invalidate();
  return {};
}

}  // namespace minutari::app
