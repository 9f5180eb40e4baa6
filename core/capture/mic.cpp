#include "core/capture/mic.hpp"

#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"
#include "core/background_work.hpp"
#include "core/capture/inputs.hpp"
#include "core/capture/samples.hpp"
#include "core/log.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <span>
#include <type_traits>
#include <utility>

namespace minutari::capture {

namespace {
constexpr std::string_view log_target = "minutari_core::capture::mic";
}  // namespace

struct MicRecorder::Shared {
  std::mutex writer_mutex;
  std::optional<audio::WavWriter> writer;
  std::atomic<float> level{0.0F};
  std::atomic<bool> muted{false};
  // The track's clock, what it holds back and what the track holds so far, under the writer's lock.
  uint64_t samples_written = 0;
  uint16_t channels = 1;
  uint32_t rate = 0;
  std::optional<TrackClock> clock;
  // A buffer that arrived: its samples as they came, or a count of samples of silence.
  struct Arrived {
    std::vector<int16_t> i16;
    std::vector<float> f32;
    std::size_t silent = 0;
    std::size_t size() const { return i16.size() + f32.size() + silent; }
  };
  // What arrived and the clock has not let out yet, in arrival order.
  std::deque<Arrived> held;
  // The stretches of silence the track got for audio that never came.
  std::vector<Filled> filled;

  // Under the writer's lock: `arrived` reached the recorder now, with `behind` samples captured after it that
  // the server still holds; the track gets what the clock lets out.
  void arrive(Arrived arrived, std::size_t behind = 0) {
    if (!writer || !clock) return;
    const auto frames = arrived.size() / channels;
    held.push_back(std::move(arrived));
    write_steps(clock->arrived(frames, TrackClock::now(), behind / channels));
  }

  void write_steps(const TrackClock::Steps& steps) {
    for (const TrackClock::Step& step : steps) {
      const std::size_t samples = step.frames * channels;
      if (step.kind != TrackClock::Step::Kind::audio) {
        note_silence(step);
        check_write(writer->append_silence(samples));
        samples_written += samples;
        continue;
      }
      for (std::size_t written = 0; written < samples && !held.empty(); held.pop_front()) {
        const Arrived& next = held.front();
        if (!next.i16.empty()) check_write(writer->append_i16(next.i16));
        else if (!next.f32.empty()) check_write(writer->append_f32(next.f32));
        else check_write(writer->append_silence(next.silent));
        written += next.size();
        samples_written += next.size();
      }
    }
  }

  void note_silence(const TrackClock::Step& step) {
    const auto millis = [&](uint64_t frames) { return std::chrono::milliseconds(frames * 1000 / rate); };
    if (step.kind == TrackClock::Step::Kind::lead_in) {
      MINUTARI_LOG_INFO("microphone track starts with {} ms of silence, the time it took to start",
                        millis(step.frames).count());
      return;
    }
    const Filled stretch{.from = millis(samples_written / channels), .length = millis(step.frames)};
    MINUTARI_LOG_WARN("no microphone audio for {} ms at {} ms into the track", stretch.length.count(), stretch.from.count());
    filled.push_back(stretch);
  }

  // Set by the first write that fails, so that a full disk is logged once and not for every buffer.
  std::atomic<bool> write_failed{false};

  // Told once per capture; the buffers after a failed one fail the same way.
  void check_write(std::error_code written) {
    if (!written || write_failed.exchange(true)) return;
    MINUTARI_LOG_ERROR("mic wav write failed: {}", written.message());
  }

  // The input's loss, told by a stream's error callback to the thread that follows the default input.
  std::mutex loss_mutex;
  std::condition_variable loss_wake;
  bool following = false;
  bool lost = false;
  // From a switch to another input until its first buffer: a new stream's audio begins some time after it
  // is ready (a restarted server may take seconds), and that time is part of the gap too.
  std::atomic<bool> resuming{false};
  // When the last buffer came: the audio in it ends where the gap of a loss begins, however long the server
  // took to tell of the loss, so the audio it still held is not counted as recorded.
  std::atomic<TrackClock::Instant::rep> last_buffer_at{0};
  TrackClock::Instant lost_at{};
  std::optional<Loss> loss;
  // The input switched to, told as the replacement once its audio comes: until then the track gets silence.
  std::string replacement_pending;

  // Silence for the time without an input since the loss or the last call, so that the track stays as long
  // as the meeting.
  void fill_gap(const StreamSpec& spec) {
    const auto now = TrackClock::now();
    TrackClock::Instant since;
    {
      std::lock_guard lock(loss_mutex);
      if (!lost && !resuming) return;
      since = std::exchange(lost_at, now);
    }
    append_gap(std::chrono::duration<double>(now - since).count(), spec.rate, spec.channels);
  }

  // On the client thread, before the first buffer of the input switched to, which holds the `samples` just
  // before it came: silence for the time from the last fill to where they begin, as the track's clock tells.
  void fill_before_first(size_t samples) {
    {
      std::lock_guard lock(loss_mutex);
      if (!resuming.exchange(false)) return;
      lost_at = TrackClock::now();
      if (!replacement_pending.empty()) loss = Loss{.replacement = std::exchange(replacement_pending, {})};
    }
    std::lock_guard lock(writer_mutex);
    const uint64_t missing = clock ? clock->missing_before(TrackClock::now(), samples / channels) : 0;
    if (missing > 0) arrive({.silent = missing * channels});
  }

  TrackClock::Instant last_buffer_or_now() const {
    const auto last = last_buffer_at.load(std::memory_order_relaxed);
    return last == 0 ? TrackClock::now() : TrackClock::Instant(last);
  }

  // The time without an input, as silence that arrives now.
  void append_gap(double seconds, uint32_t sample_rate, uint16_t sample_channels) {
    if (seconds <= 0.0) return;
    const auto frames = static_cast<size_t>(seconds * sample_rate);
    std::lock_guard lock(writer_mutex);
    arrive({.silent = frames * sample_channels});
  }

  void mark_lost() {
    // The meter falls silent with the input: it must not hold the lost input's last level while the track
    // gets silence, and a replacement shows a level only once its first buffer is written. (On PipeWire a
    // new stream is ready some time before its first buffer: a held level claimed the replacement recorded
    // before it did.)
    level.store(0.0F, std::memory_order_relaxed);
    {
      std::lock_guard lock(loss_mutex);
      if (lost) return;
      lost = true;
      // An input that fails before its first buffer leaves the gap running from the last fill.
      if (!resuming) lost_at = last_buffer_or_now();
      loss = Loss{};
      replacement_pending.clear();
    }
    loss_wake.notify_all();
  }

  // Swaps the writer in the slot, with a fresh clock for a new track that starts at `origin` (see
  // TrackClock::begin); the one taken out gets what its clock still holds and is returned for the caller to
  // complete outside the lock.
  std::optional<audio::WavWriter> exchange_writer(std::optional<audio::WavWriter> next, const StreamSpec* spec,
                                                  std::optional<TrackClock::Instant> origin = std::nullopt) {
    std::lock_guard lock(writer_mutex);
    if (writer && clock) write_steps(clock->finish());
    held.clear();
    clock.reset();
    samples_written = 0;
    if (spec != nullptr) {
      channels = spec->channels;
      rate = spec->rate;
      clock.emplace(spec->rate, "microphone");
      clock->begin(origin);
      filled.clear();
    }
    return std::exchange(writer, std::move(next));
  }
};

struct MicRecorder::Device {
  Source source;
  std::string display_name;
};

namespace {

template <class Sample>
void append_signal(MicRecorder::Shared& shared, std::span<const Sample> samples, std::size_t behind) {
  if (!samples.empty()) shared.level.store(level_of(samples), std::memory_order_relaxed);
  MicRecorder::Shared::Arrived arrived;
  if constexpr (std::is_same_v<Sample, int16_t>) {
    arrived.i16.assign(samples.begin(), samples.end());
  } else {
    arrived.f32.assign(samples.begin(), samples.end());
  }
  std::lock_guard lock(shared.writer_mutex);
  shared.arrive(std::move(arrived), behind);
}

// The data callback, on the client thread for every buffer: one pass for the level, one copy of the buffer
// for the track's clock, one short lock, and a log line only for the first failed write. Write errors lose
// that buffer's samples only.
void on_buffer(MicRecorder::Shared& shared, SampleFormat format, const void* data, size_t bytes, size_t held_bytes) {
  const size_t sample_bytes = format == SampleFormat::i16 ? sizeof(int16_t) : sizeof(float);
  const size_t count = bytes / sample_bytes;
  const size_t behind = held_bytes / sample_bytes;
  shared.last_buffer_at.store(TrackClock::now().count(), std::memory_order_relaxed);
  if (shared.resuming.load(std::memory_order_relaxed)) shared.fill_before_first(count);
  const bool muted = shared.muted.load(std::memory_order_relaxed);
  // A gap the server reports carries no signal either: silence keeps the track as long as the meeting.
  if (muted || data == nullptr) {
    if (muted) shared.level.store(0.0F, std::memory_order_relaxed);
    std::lock_guard lock(shared.writer_mutex);
    shared.arrive({.silent = count}, behind);
    return;
  }
  if (format == SampleFormat::i16) {
    append_signal(shared, std::span(static_cast<const int16_t*>(data), count), behind);
  } else {
    append_signal(shared, std::span(static_cast<const float*>(data), count), behind);
  }
}

// A stream built but not started, whose buffers go into the shared writer slot.
Result<std::unique_ptr<RecordStream>> build_stream(const StreamSpec& spec,
                                                   const std::shared_ptr<MicRecorder::Shared>& shared) {
  auto stream = RecordStream::open(
      spec,
      [shared, format = spec.format](const void* data, size_t bytes, size_t held_bytes) {
        on_buffer(*shared, format, data, bytes, held_bytes);
      },
      [shared](std::string_view message) {
        MINUTARI_LOG_ERROR("mic stream error: {}; following the default input", message);
        shared->mark_lost();
      });
  return in_context(std::move(stream), "build_input_stream failed");
}

// The path as the log shows it: "/x/mic.wav" quoted, or "no file".
std::string log_form(const std::optional<std::filesystem::path>& path) {
  return path ? fmt::format("{:?}", path->string()) : "no file";
}

}  // namespace

MicRecorder::MicRecorder() : shared_(std::make_shared<Shared>()) {}

MicRecorder::~MicRecorder() { (void)stop(); }

Result<MicRecorder::Device> MicRecorder::resolve_device() const {
  auto list = list_sources();
  {
    std::lock_guard selection(selection_mutex_);
    if (selected_) {
      if (list) {
        if (const auto* source = first_input_named(list->sources, *selected_)) return Device{*source, *selected_};
      }
      MINUTARI_LOG_WARN("selected mic '{}' not found; falling back to default", *selected_);
    }
  }
  if (!list) return std::unexpected(std::move(list.error()).context("no default input device"));
  const auto* source = default_input(*list);
  if (source == nullptr) return fail("no default input device");
  return Device{*source, source->description};
}

Status MicRecorder::start(const std::filesystem::path& path, std::optional<TrackClock::Instant> origin) {
  std::lock_guard capture(capture_mutex_);
  if (stream_ || path_) return fail("microphone capture already in progress");
  auto resolved = resolve_device();
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const auto& device = *resolved;
  const auto spec = stream_spec_for(device.source);
  MINUTARI_LOG_INFO("starting mic capture: device={} rate={}Hz channels={} fmt={}", device.display_name, spec.rate,
                    spec.channels, format_name(spec.format));

  MINUTARI_TRY_CTX(file, audio::OutputFile::create(path), "cannot create wav at " + path.string());
  MINUTARI_TRY_CTX(writer, audio::WavWriter::begin(std::move(file), spec.rate, spec.channels),
                   "failed to init wav writer");
  // A writer left by a start that never reached stop is completed as it goes; its errors no longer matter.
  if (auto left = shared_->exchange_writer(std::move(writer), &spec, origin)) (void)left->finish();

  auto stream = build_stream(spec, shared_);
  if (!stream) return std::unexpected(std::move(stream.error()));
  if (auto started = (*stream)->start(device.source.name); !started)
    return std::unexpected(std::move(started.error()).context("mic input stream failed to start"));

  stream_ = std::move(*stream);
  path_ = path;
  spec_ = spec;
  format_ = audio::WavFormat{
      .sample_rate = spec.rate, .channels = spec.channels, .bits_per_sample = 16, .kind = audio::SampleKind::integer};
  shared_->muted.store(false, std::memory_order_relaxed);
  shared_->write_failed.store(false);
  {
    std::lock_guard lock(shared_->loss_mutex);
    shared_->following = true;
    shared_->lost = false;
    shared_->resuming = false;
    shared_->last_buffer_at = 0;
    shared_->loss.reset();
  }
  follower_ = std::thread([this] { follow_default_input(); });
  // Jobs that began before the recording yield to it from now on; those that begin during it start idle.
  background::idle_batch_threads();
  return {};
}

void MicRecorder::follow_default_input() {
  using namespace std::chrono_literals;
  std::unique_lock lock(shared_->loss_mutex);
  while (shared_->following) {
    if (!shared_->lost) {
      shared_->loss_wake.wait(lock);
      continue;
    }
    lock.unlock();
    const bool switched = switch_to_default_input();
    lock.lock();
    if (!switched) shared_->loss_wake.wait_for(lock, 100ms);
  }
}

bool MicRecorder::switch_to_default_input() {
  const auto list = list_sources();
  const Source* source = list ? default_input(*list) : nullptr;
  std::lock_guard capture(capture_mutex_);
  if (!spec_) return false;
  shared_->fill_gap(*spec_);
  if (source == nullptr) return false;
  // The server converts whatever the new input delivers to the recording's own format.
  stream_.reset();
  // Before the start: the first buffer may come before it returns.
  shared_->resuming = true;
  auto stream = build_stream(*spec_, shared_);
  if (!stream || !(*stream)->start(source->name)) return false;
  stream_ = std::move(*stream);
  {
    std::lock_guard lock(shared_->loss_mutex);
    shared_->lost = false;
    if (shared_->resuming) shared_->replacement_pending = source->description;
    else shared_->loss = Loss{.replacement = source->description};
  }
  MINUTARI_LOG_WARN("microphone lost; recording from {}", source->description);
  return true;
}

void MicRecorder::stop_following() {
  {
    std::lock_guard lock(shared_->loss_mutex);
    shared_->following = false;
  }
  shared_->loss_wake.notify_all();
  if (follower_.joinable()) follower_.join();
}

std::optional<MicRecorder::Loss> MicRecorder::loss() const {
  std::lock_guard lock(shared_->loss_mutex);
  return shared_->loss;
}

Result<std::optional<std::filesystem::path>> MicRecorder::stop() {
  // Before the capture's lock, which the follower takes while it switches inputs.
  stop_following();
  std::lock_guard capture(capture_mutex_);
  // The stream goes first: no callback may write into a completed file.
  stream_.reset();
  if (spec_) shared_->fill_gap(*spec_);
  auto path = std::exchange(path_, std::nullopt);
  format_.reset();
  spec_.reset();
  if (auto writer = shared_->exchange_writer(std::nullopt, nullptr)) {
    if (auto finished = writer->finish(); !finished)
      return std::unexpected(std::move(finished.error()).context("failed to finalize wav"));
  }
  shared_->level.store(0.0F, std::memory_order_relaxed);
  MINUTARI_LOG_INFO("mic capture stopped: {}", log_form(path));
  return path;
}

std::vector<MicRecorder::Filled> MicRecorder::filled() const {
  std::lock_guard lock(shared_->writer_mutex);
  return shared_->filled;
}

std::optional<std::string> MicRecorder::selected() const {
  std::lock_guard selection(selection_mutex_);
  return selected_;
}

Status MicRecorder::set_selected(std::optional<std::string> name) {
  {
    std::lock_guard selection(selection_mutex_);
    selected_ = name;
  }
  if (!name || !capturing()) return {};
  return retarget(*name);
}

Status MicRecorder::retarget(const std::string& name) {
  std::lock_guard capture(capture_mutex_);
  if (!stream_) return {};
  if (!format_) return fail("no active recording spec");
  const auto device = find_input(name);
  if (!device) return fail("input device not found: " + name);
  const auto spec = stream_spec_for(*device);
  if (spec.channels != format_->channels || spec.rate != format_->sample_rate) {
    return fail(fmt::format("device '{}' geometry {}ch@{}Hz differs from recording {}ch@{}Hz; keeping current device",
                            name, spec.channels, spec.rate, format_->channels, format_->sample_rate));
  }

  stream_.reset();
  auto stream = build_stream(spec, shared_);
  if (!stream) return std::unexpected(std::move(stream.error()));
  if (auto started = (*stream)->start(device->name); !started)
    return std::unexpected(std::move(started.error()).context("moved mic input stream failed to start"));
  stream_ = std::move(*stream);
  {
    std::lock_guard lock(shared_->loss_mutex);
    shared_->lost = false;
  }
  MINUTARI_LOG_INFO("mic retargeted → {}", name);
  return {};
}

std::vector<std::string> MicRecorder::list_inputs() const {
  const auto list = list_sources();
  return list ? input_names(list->sources) : std::vector<std::string>{};
}

std::optional<Source> MicRecorder::find_input(std::string_view name) const {
  const auto list = list_sources();
  if (!list) return std::nullopt;
  const auto* source = first_input_named(list->sources, name);
  return source == nullptr ? std::nullopt : std::optional<Source>(*source);
}

std::optional<std::filesystem::path> MicRecorder::current_path() const {
  std::lock_guard capture(capture_mutex_);
  return path_;
}

bool MicRecorder::capturing() const {
  std::lock_guard capture(capture_mutex_);
  return stream_ != nullptr;
}

float MicRecorder::level() const { return shared_->level.load(std::memory_order_relaxed); }

void MicRecorder::set_muted(bool muted) { shared_->muted.store(muted, std::memory_order_relaxed); }

bool MicRecorder::muted() const { return shared_->muted.load(std::memory_order_relaxed); }

MicRecorder& recorder() {
  // Never destroyed: the client threads of a running capture may outlive the exit of main.
  static auto* instance = new MicRecorder();
  return *instance;
}

}  // namespace minutari::capture
