#pragma once

#include <array>

namespace minutari::app {

// Which recorded tracks are audible; kept by the player across meetings.
enum class AudioTrackMode { mic, sys, both };

inline constexpr std::array<AudioTrackMode, 3> allAudioTrackModes{AudioTrackMode::mic, AudioTrackMode::sys,
                                                                  AudioTrackMode::both};

struct TrackGains {
  float mic = 1.0F;
  float sys = 1.0F;
};
TrackGains gainsFor(AudioTrackMode mode);

}  // namespace minutari::app
