#include "core/capture/pulse.hpp"

#include "core/log.hpp"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <utility>

namespace minutari::capture {

std::string_view format_name(SampleFormat format) { return format == SampleFormat::i16 ? "I16" : "F32"; }

namespace {

constexpr std::string_view log_target = "minutari_core::capture::pulse";

// Holds the client thread's lock for a scope; the client library runs every callback under it.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// A client thread with a context connected to the server named by the environment (PULSE_SERVER, the
// client configuration or the user's session). Never spawns a server of its own.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  ~Connection() {
    stop();
    if (context_ != nullptr) {
      // Disconnecting reports the end through the state callback: an end we asked for is no failure.
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
  }

  // Called on the client thread when the connection fails or ends after it was made.
  std::function<void()> on_lost;

  Status connect() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return fail("cannot create the audio client thread");
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Minutari");
    if (context_ == nullptr) return fail("cannot create an audio server context");
    pa_context_set_state_callback(context_, &Connection::on_state, this);

    LoopLock lock(loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return fail(error_text());
    if (pa_threaded_mainloop_start(loop_) < 0) return fail("cannot start the audio client thread");
    for (;;) {
      const auto state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) return {};
      if (!PA_CONTEXT_IS_GOOD(state)) return fail(error_text());
      pa_threaded_mainloop_wait(loop_);
    }
  }

  // Ends the client thread; no callback runs after it returns. Never call it from the client thread.
  void stop() {
    if (loop_ != nullptr) pa_threaded_mainloop_stop(loop_);
  }

  // Waits, with the loop locked, until `operation` has finished.
  Status wait(pa_operation* operation) {
    if (operation == nullptr) return fail(error_text());
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    if (!done) return fail(error_text());
    return {};
  }

  std::string error_text() const {
    return context_ == nullptr ? "no audio server context" : pa_strerror(pa_context_errno(context_));
  }

  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }

 private:
  static void on_state(pa_context* context, void* userdata) {
    auto* self = static_cast<Connection*>(userdata);
    const auto state = pa_context_get_state(context);
    if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && self->on_lost) self->on_lost();
    pa_threaded_mainloop_signal(self->loop_, 0);
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

struct ListRequest {
  pa_threaded_mainloop* loop;
  SourceList list;
};

void on_server_info(pa_context*, const pa_server_info* info, void* userdata) {
  auto* request = static_cast<ListRequest*>(userdata);
  if (info != nullptr && info->default_source_name != nullptr) request->list.default_source = info->default_source_name;
  pa_threaded_mainloop_signal(request->loop, 0);
}

SampleFormat lossless_format_for(pa_sample_format_t format) {
  return format == PA_SAMPLE_S16LE || format == PA_SAMPLE_S16BE ? SampleFormat::i16 : SampleFormat::f32;
}

void on_source_info(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* request = static_cast<ListRequest*>(userdata);
  if (eol != 0) {
    pa_threaded_mainloop_signal(request->loop, 0);
    return;
  }
  if (info->name == nullptr || info->description == nullptr) return;
  request->list.sources.push_back(Source{
      .name = info->name,
      .description = info->description,
      .rate = info->sample_spec.rate,
      .channels = info->sample_spec.channels,
      .lossless_format = lossless_format_for(info->sample_spec.format),
      .monitor = info->monitor_of_sink != PA_INVALID_INDEX,
  });
}

pa_sample_format_t pulse_format(SampleFormat format) {
  return format == SampleFormat::i16 ? PA_SAMPLE_S16NE : PA_SAMPLE_FLOAT32NE;
}

}  // namespace

Result<SourceList> list_sources() {
  Connection connection;
  if (auto connected = connection.connect(); !connected)
    return std::unexpected(std::move(connected.error()).context("connect to the audio server"));
  LoopLock lock(connection.loop());
  ListRequest request{.loop = connection.loop(), .list = {}};
  auto* context = connection.context();
  if (auto info = connection.wait(pa_context_get_server_info(context, &on_server_info, &request)); !info)
    return std::unexpected(std::move(info.error()).context("read the audio server's defaults"));
  if (auto sources = connection.wait(pa_context_get_source_info_list(context, &on_source_info, &request)); !sources)
    return std::unexpected(std::move(sources.error()).context("list the audio sources"));
  return std::move(request.list);
}

struct RecordStream::State {
  Connection connection;
  pa_sample_spec sample_spec{};
  pa_stream* stream = nullptr;
  DataHandler on_data;
  ErrorHandler on_error;
  // Both touched only with the loop locked.
  bool started = false;
  bool error_reported = false;

  ~State() {
    connection.stop();
    if (stream != nullptr) {
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_set_read_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
  }

  void report_failure() {
    if (!started || error_reported) return;
    error_reported = true;
    on_error(connection.error_text());
  }

  static void on_state(pa_stream* stream, void* userdata) {
    auto* self = static_cast<State*>(userdata);
    const auto stream_state = pa_stream_get_state(stream);
    if (stream_state == PA_STREAM_FAILED || stream_state == PA_STREAM_TERMINATED) self->report_failure();
    pa_threaded_mainloop_signal(self->connection.loop(), 0);
  }

  // The server tells how far it has written the stream when asked, and the client library counts each read
  // on from there. Asked at most every `ask_every`, as audio comes.
  static constexpr std::chrono::milliseconds ask_every{100};
  std::chrono::steady_clock::time_point asked_at;
  bool asking = false;

  // What the server had captured and not yet handed over when it last told, less what was read since; it
  // may have captured more meanwhile, so this never overstates what it holds.
  static size_t held_bytes(pa_stream* stream) {
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (timing == nullptr || timing->read_index_corrupt || timing->write_index_corrupt) return 0;
    return timing->write_index > timing->read_index ? static_cast<size_t>(timing->write_index - timing->read_index) : 0;
  }

  void ask_held(pa_stream* stream) {
    const auto now = std::chrono::steady_clock::now();
    if (asking || now - asked_at < ask_every) return;
    if (pa_operation* asked = pa_stream_update_timing_info(stream, &State::on_told, this)) {
      pa_operation_unref(asked);
      asking = true;
      asked_at = now;
    }
  }

  static void on_told(pa_stream*, int, void* userdata) { static_cast<State*>(userdata)->asking = false; }

  static void on_readable(pa_stream* stream, size_t, void* userdata) {
    auto* self = static_cast<State*>(userdata);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      const size_t held = held_bytes(stream);
      self->on_data(data, bytes, held > bytes ? held - bytes : 0);
      pa_stream_drop(stream);
    }
    self->ask_held(stream);
  }
};

RecordStream::RecordStream(std::unique_ptr<State> state) : state_(std::move(state)) {}

RecordStream::~RecordStream() = default;

Result<std::unique_ptr<RecordStream>> RecordStream::open(const StreamSpec& spec, DataHandler on_data,
                                                         ErrorHandler on_error) {
  auto state = std::make_unique<State>();
  state->on_data = std::move(on_data);
  state->on_error = std::move(on_error);
  state->sample_spec = {.format = pulse_format(spec.format), .rate = spec.rate, .channels = static_cast<uint8_t>(spec.channels)};
  if (!pa_sample_spec_valid(&state->sample_spec)) return fail("invalid stream format");
  auto* raw = state.get();
  state->connection.on_lost = [raw] { raw->report_failure(); };
  if (auto connected = state->connection.connect(); !connected) return std::unexpected(std::move(connected.error()));

  LoopLock lock(state->connection.loop());
  pa_channel_map map;
  pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
  state->stream = pa_stream_new(state->connection.context(), "Microphone", &state->sample_spec, &map);
  if (state->stream == nullptr) return fail(state->connection.error_text());
  pa_stream_set_state_callback(state->stream, &State::on_state, raw);
  pa_stream_set_read_callback(state->stream, &State::on_readable, raw);
  return std::unique_ptr<RecordStream>(new RecordStream(std::move(state)));
}

Status RecordStream::start(const std::string& source_name) {
  auto& state = *state_;
  LoopLock lock(state.connection.loop());
  // Small fragments keep the level meter live; the server otherwise batches seconds of audio.
  constexpr pa_usec_t fragment_usec = 20'000;
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = static_cast<uint32_t>(-1);
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = static_cast<uint32_t>(-1);
  attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(fragment_usec, &state.sample_spec));
  // The server must not carry the stream to another source (a monitor, say) when the device goes: the
  // stream fails instead, and the recorder decides what to record next.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(state.stream, source_name.c_str(), &attributes, flags) < 0)
    return fail(state.connection.error_text());
  for (;;) {
    const auto stream_state = pa_stream_get_state(state.stream);
    if (stream_state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(stream_state)) return fail(state.connection.error_text());
    pa_threaded_mainloop_wait(state.connection.loop());
  }
  state.started = true;
  // What the server granted, which it may not have taken from the request: the audio it still holds when it
  // goes away is lost.
  if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(state.stream)) {
    MINUTARI_LOG_INFO("record stream on {}: fragments of {} ms, up to {} ms held", source_name,
                      pa_bytes_to_usec(granted->fragsize, &state.sample_spec) / 1000,
                      pa_bytes_to_usec(granted->maxlength, &state.sample_spec) / 1000);
  }
  return {};
}

}  // namespace minutari::capture
