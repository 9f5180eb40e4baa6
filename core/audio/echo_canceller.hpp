#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "core/error.hpp"

namespace webrtc {
class AudioProcessing;
}

namespace minutari::audio::aec {

// The canceller works on 10 ms frames of processing audio.
inline constexpr std::size_t frame_samples = 160;

// WebRTC's acoustic echo canceller (extended filter, delay-agnostic) behind a high-pass filter on the capture
// path, without noise suppression or gain control. Render frames are the far end (what the loudspeakers
// played), capture frames the microphone.
class EchoCanceller {
 public:
  // `delay_hint_ms`: the render-to-capture delay the canceller starts from.
  static Result<EchoCanceller> build(int delay_hint_ms);

  EchoCanceller(EchoCanceller&&) noexcept;
  EchoCanceller& operator=(EchoCanceller&&) noexcept;
  ~EchoCanceller();

  Status render(std::span<const float, frame_samples> frame);

  // Removes the echo of the frames rendered so far from `frame` into `out`; false when no output frame was
  // produced for this call (then `out` is untouched).
  Result<bool> capture(std::span<const float, frame_samples> frame, std::span<float, frame_samples> out);

 private:
  struct Deleter {
    void operator()(webrtc::AudioProcessing* processing) const;
  };
  EchoCanceller(std::unique_ptr<webrtc::AudioProcessing, Deleter> processing, int delay_hint_ms);

  std::unique_ptr<webrtc::AudioProcessing, Deleter> processing_;
  int delay_hint_ms_;
};

}  // namespace minutari::audio::aec
