#pragma once

#include "app/platform/pulse/AudioOutput.h"
#include "app/platform/pulse/PulseConnection.h"

#include <atomic>
#include <memory>

struct pa_stream;

namespace minutari::app {

// A playback stream on the default output device, fed from the client thread's write requests. Its queue
// is kept short (about 60 ms) so that seeks and changes of the mix are heard promptly.
class PulseAudioOutput final : public AudioOutput {
 public:
  PulseAudioOutput() = default;
  ~PulseAudioOutput() override;

  std::expected<void, QString> open(Render render, Lost lost) override;
  void setPlaying(bool playing) override;
  void discardQueued() override;
  int64_t queuedFrames() const override;
  void close() override;

 private:
  static void onWritable(pa_stream* stream, size_t bytes, void* userdata);
  static void onStreamState(pa_stream* stream, void* userdata);
  void waitFor(pa_operation* operation, const char* call);

  std::unique_ptr<PulseConnection> connection_;
  pa_stream* stream_ = nullptr;
  Render render_;
  // The block being rendered counts as queued until it is written.
  std::atomic<int64_t> rendering_{0};
};

}  // namespace minutari::app
