#pragma once

#include <cstdint>
#include <span>

namespace minutari::app {

// One of a meeting's two tracks as the player reads it: 48 kHz frames, read a piece at a time as playback
// needs them, never loaded whole. Reading belongs to one thread at a time.
class PlaybackTrack {
 public:
  static constexpr uint32_t sampleRate = 48000;

  virtual ~PlaybackTrack() = default;

  virtual int64_t frames() const = 0;
  // Adds `gain` times the frames from `first` on into `stereo` (interleaved left/right, as many frames as
  // it holds), a mono track on both sides; frames past the end add nothing.
  virtual void mixInto(int64_t first, std::span<float> stereo, float gain) = 0;
};

}  // namespace minutari::app
