#pragma once

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <span>

namespace minutari::app {

// Where played audio goes: 48 kHz interleaved stereo float, pulled from a render function on the
// output's own thread. The player's clock is built from what it hands over minus what is still queued,
// so an output only has to say how much it holds that has not been heard yet.
class AudioOutput {
 public:
  static constexpr uint32_t sampleRate = 48000;
  static constexpr int channels = 2;

  // Fills every frame of `interleaved`; called on the output's thread while playing.
  using Render = std::function<void(std::span<float> interleaved)>;
  // Called at most once, on the output's thread, when an open output can no longer play (its audio server
  // went away); only a new output plays again.
  using Lost = std::function<void()>;

  virtual ~AudioOutput() = default;

  // Opens the output paused; fails with the reason when the output cannot be reached.
  virtual std::expected<void, QString> open(Render render, Lost lost) = 0;
  virtual void setPlaying(bool playing) = 0;
  // Drops what was handed over and not heard yet, so that a seek is heard at once.
  virtual void discardQueued() = 0;
  // Frames handed over and not heard yet. Any thread, also from inside the render function.
  virtual int64_t queuedFrames() const = 0;
  // Once this returns, the render function is not called again, also when it was running on the output's
  // thread as this was called. Does nothing on an output that is not open.
  virtual void close() = 0;
};

}  // namespace minutari::app
