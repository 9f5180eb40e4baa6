#include "app/player/AudioTrackMode.h"

namespace minutari::app {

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
