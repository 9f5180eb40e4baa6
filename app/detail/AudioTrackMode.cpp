#include "app/detail/AudioTrackMode.h"

namespace minutari::app {

QString rawValue(AudioTrackMode mode) {
  switch (mode) {
    case AudioTrackMode::mic:
      return QStringLiteral("mic");
    case AudioTrackMode::sys:
      return QStringLiteral("sys");
    case AudioTrackMode::both:
      break;
  }
  return QStringLiteral("both");
}

std::optional<AudioTrackMode> audioTrackModeFromRaw(const QString& raw) {
  for (const AudioTrackMode mode : allAudioTrackModes) {
    if (rawValue(mode) == raw) return mode;
  }
  return std::nullopt;
}

TrackGains gainsFor(AudioTrackMode mode) {
  switch (mode) {
    case AudioTrackMode::mic:
      return {1.0F, 0.0F};
    case AudioTrackMode::sys:
      return {0.0F, 1.0F};
    case AudioTrackMode::both:
      break;
  }
  return {1.0F, 1.0F};
}

}  // namespace minutari::app
