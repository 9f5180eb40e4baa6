#include "app/platform/pulse/PulseAudioOutput.h"

#include "app/support/Logging.h"

#include <pulse/pulseaudio.h>

namespace minutari::app {

namespace {

constexpr pa_sample_spec outputSpec{
    .format = PA_SAMPLE_FLOAT32NE, .rate = AudioOutput::sampleRate, .channels = AudioOutput::channels};
constexpr uint64_t queueMs = 60;
constexpr int64_t frameBytes = AudioOutput::channels * sizeof(float);

}  // namespace

PulseAudioOutput::~PulseAudioOutput() { close(); }

std::expected<void, QString> PulseAudioOutput::open(Render render, Lost lost) {
  render_ = std::move(render);
  connection_ = std::make_unique<PulseConnection>();
  if (auto connected = connection_->connect(); !connected) return connected;
  PulseConnection::Lock lock(*connection_);
  connection_->onLost(std::move(lost));
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "video");
  stream_ = pa_stream_new_with_proplist(connection_->context(), "Meeting playback", &outputSpec, nullptr, properties);
  pa_proplist_free(properties);
  if (stream_ == nullptr) return std::unexpected(connection_->failure("pa_stream_new_with_proplist"));
  pa_stream_set_state_callback(stream_, &PulseAudioOutput::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseAudioOutput::onWritable, this);
  const auto queueBytes = static_cast<uint32_t>(pa_usec_to_bytes(queueMs * PA_USEC_PER_MSEC, &outputSpec));
  const pa_buffer_attr attributes{.maxlength = static_cast<uint32_t>(-1), .tlength = queueBytes,
                                  .prebuf = static_cast<uint32_t>(-1), .minreq = queueBytes / 4,
                                  .fragsize = static_cast<uint32_t>(-1)};
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                                    PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0)
    return std::unexpected(connection_->failure("pa_stream_connect_playback"));
  return connection_->waitUntilReady(stream_, "pa_stream_connect_playback");
}

void PulseAudioOutput::setPlaying(bool playing) {
  PulseConnection::Lock lock(*connection_);
  waitFor(pa_stream_cork(stream_, playing ? 0 : 1, nullptr, nullptr), "pa_stream_cork");
}

void PulseAudioOutput::discardQueued() {
  PulseConnection::Lock lock(*connection_);
  waitFor(pa_stream_flush(stream_, nullptr, nullptr), "pa_stream_flush");
  // The clock reads the queue from the timing data: it must not describe the queue before the flush.
  waitFor(pa_stream_update_timing_info(stream_, nullptr, nullptr), "pa_stream_update_timing_info");
}

int64_t PulseAudioOutput::queuedFrames() const {
  std::optional<PulseConnection::Lock> lock;
  if (pa_threaded_mainloop_in_thread(connection_->loop()) == 0) lock.emplace(*connection_);
  pa_usec_t latency = 0;
  int negative = 0;
  int64_t frames = 0;
  if (pa_stream_get_latency(stream_, &latency, &negative) == 0 && negative == 0)
    frames = static_cast<int64_t>(pa_usec_to_bytes(latency, &outputSpec)) / frameBytes;
  return frames + rendering_.load();
}

void PulseAudioOutput::close() {
  if (stream_ == nullptr) return;
  {
    // A write request being served holds this lock: taking it waits for its render to end.
    PulseConnection::Lock lock(*connection_);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  connection_.reset();
}

void PulseAudioOutput::waitFor(pa_operation* operation, const char* call) {
  if (auto done = connection_->wait(operation, call); !done) qCWarning(lcMeetingAudioPlayer).noquote() << done.error();
}

void PulseAudioOutput::onWritable(pa_stream* stream, size_t bytes, void* userdata) {
  auto* self = static_cast<PulseAudioOutput*>(userdata);
  while (bytes >= static_cast<size_t>(frameBytes)) {
    void* data = nullptr;
    size_t granted = bytes;
    if (pa_stream_begin_write(stream, &data, &granted) < 0 || data == nullptr) return;
    const int64_t frames = static_cast<int64_t>(granted) / frameBytes;
    self->rendering_ = frames;
    self->render_(std::span(static_cast<float*>(data), static_cast<size_t>(frames * AudioOutput::channels)));
    pa_stream_write(stream, data, static_cast<size_t>(frames * frameBytes), nullptr, 0, PA_SEEK_RELATIVE);
    self->rendering_ = 0;
    bytes -= static_cast<size_t>(frames * frameBytes);
    if (frames == 0) return;
  }
}

void PulseAudioOutput::onStreamState(pa_stream*, void* userdata) {
  static_cast<PulseAudioOutput*>(userdata)->connection_->signal();
}

}  // namespace minutari::app
