#include "core/recording/orchestrator.hpp"

#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/uuid.hpp"


#include <bit>

namespace minutari::recording {

namespace {

constexpr std::string_view log_target = "minutari_core::recording::orchestrator";

using Clock = std::chrono::system_clock;

// Whole seconds since the epoch; 0 for an instant before it.
int64_t unix_seconds(Clock::time_point instant) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(instant.time_since_epoch()).count();
  return seconds < 0 ? 0 : seconds;
}


// Runs `write` on the process's database when it is open; its error is logged under `what` and dropped.
template <class Write>
void write_row(std::string_view what, Write&& write) {
  db::Db* database = db::try_db();
  if (database == nullptr) return;
  if (auto written = write(*database); !written) MINUTARI_LOG_WARN("db {} failed: {}", what, written.error().text());
}

RecordingHandle handle_of(const Recording& recording) {
  return {.id = recording.id, .mic_path = recording.mic_path, .sys_path = recording.sys_path};
}

}  // namespace

Result<RecordingHandle> Orchestrator::start() {
  std::lock_guard lock(mutex_);
  if (recording_ && recording_->status != Status::idle && recording_->status != Status::done &&
      recording_->status != Status::failed) {
    return fail("recording already in progress: status=" + std::string(status_name(recording_->status)));
  }
  auto id = new_uuid_v4();
  auto paths = paths::audio_paths_for(id);
  if (!paths) return std::unexpected(std::move(paths.error()));

  const auto started_at = Clock::now();
  store_sys_level(0.0F);
  {
    std::lock_guard system(system_mutex_);
    system_origin_.reset();
  }
  recording_ = Recording{
      .id = id,
      .mic_path = paths->mic,
      .sys_path = paths->sys,
      .started_at = started_at,
      .began = capture::TrackClock::now(),
      .status = Status::preparing};
  MINUTARI_LOG_INFO("recording start: id={} mic={} sys={}", id, paths::shown_path(paths->mic), paths::shown_path(paths->sys));
  write_row("insert_meeting", [&](db::Db& database) {
    return database.insert_meeting(id, unix_seconds(started_at), paths::path_text(paths->mic), paths::path_text(paths->sys),
                                   db::meeting_status::preparing);
  });
  return handle_of(*recording_);
}

Result<void> Orchestrator::mark_sys_started() {
  std::lock_guard lock(mutex_);
  if (!recording_) return fail("no recording");
  if (recording_->status != Status::preparing) {
    MINUTARI_LOG_WARN("mark_sys_started ignored: status={}", status_name(recording_->status));
    return {};
  }
  std::optional<capture::TrackClock::Instant> origin;
  {
    std::lock_guard system(system_mutex_);
    origin = system_origin_;
  }
  if (auto started = microphone_.start(recording_->mic_path, origin); !started) {
    auto reason = "mic start failed: " + started.error().chain().front();
    recording_->status = Status::failed;
    recording_->error = reason;
    if (db::Db* database = db::try_db()) (void)database->update_meeting_failed(recording_->id, reason);
    return started;
  }
  recording_->status = Status::recording;
  MINUTARI_LOG_INFO("recording: mic started, sys live");
  write_row("update_meeting_status", [&](db::Db& database) {
    return database.update_meeting_status(recording_->id, db::meeting_status::recording);
  });
  return {};
}

std::optional<RecordingSnapshot> Orchestrator::snapshot() const {
  std::lock_guard lock(mutex_);
  if (!recording_) return std::nullopt;
  const auto since_start = capture::TrackClock::now() - recording_->began;
  const auto elapsed = std::chrono::floor<std::chrono::seconds>(since_start).count();
  if (recording_->status == Status::recording)
    recorded_until_.mark(recording_->mic_path, std::chrono::duration<double>(since_start).count());
  const bool mic_running = recording_->status == Status::recording || recording_->status == Status::stopping;
  return RecordingSnapshot{
      .id = recording_->id,
      .mic_path = recording_->mic_path,
      .sys_path = recording_->sys_path,
      .error_message = recording_->error.value_or(""),
      .duration_secs = elapsed < 0 ? 0 : static_cast<uint64_t>(elapsed),
      .mic_level = mic_running ? microphone_.level() : 0.0F,
      .sys_level = sys_level(),
      .status = recording_->status,
      .mic_loss = mic_running ? microphone_.loss() : std::nullopt,
  };
}

Result<RecordingHandle> Orchestrator::finish() {
  RecordingHandle handle;
  {
    std::lock_guard lock(mutex_);
    if (!recording_) return fail("no recording");
    if (recording_->status != Status::preparing && recording_->status != Status::recording)
      MINUTARI_LOG_WARN("finish called in status={}", status_name(recording_->status));
    recording_->status = Status::stopping;
    recorded_until_.end();
    handle = handle_of(*recording_);
  }
  // Outside the lock: completing the WAV takes a while and the snapshot poll shows "stopping" meanwhile.
  if (microphone_.capturing()) {
    if (auto stopped = microphone_.stop(); !stopped)
      MINUTARI_LOG_ERROR("mic stop failed: {}", stopped.error().chain().front());
  }
  {
    std::lock_guard lock(mutex_);
    // A concurrent finish, or a failure followed by a new start, may have replaced it meanwhile.
    if (recording_ && recording_->id == handle.id) recording_.reset();
    store_sys_level(0.0F);
  }
  write_row("update_meeting_end", [&](db::Db& database) {
    return database.update_meeting_end(handle.id, unix_seconds(Clock::now()), db::meeting_status::finalizing);
  });
  return handle;
}

void Orchestrator::mark_failed(const std::string& message) {
  std::optional<std::string> failed_id;
  {
    std::lock_guard lock(mutex_);
    if (recording_) {
      recording_->status = Status::failed;
      recording_->error = message;
      recorded_until_.end();
      failed_id = recording_->id;
    }
  }
  if (microphone_.capturing()) (void)microphone_.stop();
  store_sys_level(0.0F);
  MINUTARI_LOG_ERROR("recording failed: {}", message);
  if (failed_id) {
    write_row("update_meeting_failed",
              [&](db::Db& database) { return database.update_meeting_failed(*failed_id, message); });
  }
}

void Orchestrator::note_stop_reason(const std::string& reason) {
  std::string id;
  {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    recording_->error = reason;
    id = recording_->id;
  }
  MINUTARI_LOG_WARN("recording {} ends early: {}", id, reason);
  write_row("update_meeting_error", [&](db::Db& database) { return database.update_meeting_error(id, reason); });
}

void Orchestrator::begin_system_track() {
  std::optional<capture::TrackClock::Instant> origin;
  {
    std::lock_guard lock(mutex_);
    if (recording_) origin = recording_->began;
  }
  std::lock_guard system(system_mutex_);
  system_origin_ = origin;
  // The tap may have been armed before the call: what it held from before the start is no part of it.
  system_clock_.begin(origin, true);
}

capture::TrackClock::Steps Orchestrator::system_arrived(uint64_t frames, capture::TrackClock::Instant at) {
  std::lock_guard system(system_mutex_);
  return system_clock_.arrived(frames, at);
}

capture::TrackClock::Steps Orchestrator::finish_system_track() {
  std::lock_guard system(system_mutex_);
  return system_clock_.finish();
}

void Orchestrator::store_sys_level(float level) {
  sys_level_bits_.store(std::bit_cast<uint32_t>(level), std::memory_order_relaxed);
}

float Orchestrator::sys_level() const { return std::bit_cast<float>(sys_level_bits_.load(std::memory_order_relaxed)); }

Orchestrator& ORCHESTRATOR() {
  static auto* orchestrator = new Orchestrator(process_microphone());
  return *orchestrator;
}

}  // namespace minutari::recording
