#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace minutari::audio::vad {

// The detector decides on 20 ms frames of processing audio.
inline constexpr std::size_t frame_samples = 320;

// One decision per frame, true for speech; the last frame of an input whose length is not a multiple of
// frame_samples is padded with zeros.
using FrameDecisions = std::vector<bool>;

// WebRTC's voice-activity detector in its aggressive mode (2) at 16 kHz.
class Vad {
 public:
  static Result<Vad> create();
  Result<bool> is_speech(std::span<const int16_t, frame_samples> frame);

 private:
  struct Instance;
  struct Deleter {
    void operator()(Instance* instance) const;
  };
  explicit Vad(std::unique_ptr<Instance, Deleter> instance) : instance_(std::move(instance)) {}
  std::unique_ptr<Instance, Deleter> instance_;
};

// Every frame's decision, from a detector made for this call, which reads each sample as i16_from_f32 makes it.
// Fails with "vad error: ()".
Result<FrameDecisions> classify(std::span<const float> samples);

}  // namespace minutari::audio::vad
