#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace webrtc {
class AudioProcessing;
}

namespace minutari::audio::aec {

// The canceller works on 10 ms frames of processing audio.
inline constexpr std::size_t frame_samples = 160;

// WebRTC's acoustic echo canceller (extended filter, delay-agnostic, high suppression) behind a high-pass
// filter on the capture path, without noise suppression or gain control. Render frames are the far end
// (what the loudspeakers played), capture frames the microphone; each render frame comes before the capture
// frame it belongs to.
//
// One instance of this canceller loses most of its suppression after about six minutes of frames (whatever
// the audio: it happens at the same time when the content is shifted), so a meeting is handed from instance
// to instance: each successor is fed the same frames in parallel for a while before it takes over, and so
// starts converged.
class EchoCanceller {
 public:
  // Frames one instance processes before its successor takes over, and how many of those the successor has
  // already seen by then.
  static constexpr std::size_t instance_frames = 24000;  // 4 minutes
  static constexpr std::size_t warm_up_frames = 2000;    // 20 s

  // `delay_hint_ms`: the render-to-capture delay the canceller starts from. Every instance that a run of
  // `frames` frames hands over to is made now: making one rewrites tables that the library shares between
  // instances, which disturbs cancellers running on other threads, so cancellers that are to run side by
  // side are all built before any of them runs.
  static Result<EchoCanceller> build(int delay_hint_ms, std::size_t frames);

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
  using Instance = std::unique_ptr<webrtc::AudioProcessing, Deleter>;

  EchoCanceller(std::vector<Instance> instances, int delay_hint_ms);
  static Result<Instance> make_instance();
  Status process(webrtc::AudioProcessing& instance, std::span<const float, frame_samples> frame,
                 std::span<float, frame_samples> out);
  Status hand_over();

  Instance current_;
  Instance successor_;
  // The instances still to hand over to, the next one last.
  std::vector<Instance> successors_;
  std::size_t current_frames_ = 0;
  int delay_hint_ms_;
};

}  // namespace minutari::audio::aec
