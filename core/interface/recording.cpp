#include "core/interface/recording.hpp"

#include "core/capture/mic.hpp"
#include "core/recording/recovery.hpp"
#include "core/log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace minutari::interface {

namespace {

constexpr std::string_view log_target = "minutari_core::recording::recovery";

struct LastError {
  std::mutex mutex;
  std::string text;
};

LastError& LAST_ERROR() {
  // Never destroyed: application threads may still poll while the process exits.
  static auto* last_error = new LastError();
  return *last_error;
}

void set_last_error(std::string text) {
  auto& last_error = LAST_ERROR();
  std::lock_guard lock(last_error.mutex);
  last_error.text = std::move(text);
}

// The handle on success, else none with the error's whole text kept for recording_last_error.
std::optional<recording::RecordingHandle> keep_error(Result<recording::RecordingHandle> outcome) {
  if (!outcome) {
    set_last_error(outcome.error().text());
    return std::nullopt;
  }
  set_last_error("");
  return std::move(*outcome);
}

}  // namespace

std::optional<recording::RecordingHandle> recording_start() {
  log::init_logging();
  return keep_error(recording::ORCHESTRATOR().start());
}

std::optional<recording::RecordingHandle> recording_finish() { return keep_error(recording::ORCHESTRATOR().finish()); }

std::string recording_last_error() {
  auto& last_error = LAST_ERROR();
  std::lock_guard lock(last_error.mutex);
  return last_error.text;
}

CoreResult recording_mark_sys_started() { return core_result(recording::ORCHESTRATOR().mark_sys_started()); }

std::optional<recording::RecordingSnapshot> recording_snapshot() { return recording::ORCHESTRATOR().snapshot(); }

int64_t recording_clock_now() { return capture::TrackClock::now().count(); }

void recording_sys_track_begin() { recording::ORCHESTRATOR().begin_system_track(); }

capture::TrackClock::Steps recording_sys_track_arrived(int64_t frames, int64_t at_ns) {
  return recording::ORCHESTRATOR().system_arrived(static_cast<uint64_t>(std::max<int64_t>(frames, 0)),
                                                  capture::TrackClock::Instant(at_ns));
}

capture::TrackClock::Steps recording_sys_track_finish() { return recording::ORCHESTRATOR().finish_system_track(); }

std::vector<recording::MissedStretch> recording_mic_missed() { return recording::process_microphone().missed(); }

void recording_mark_failed(const std::string& message) { recording::ORCHESTRATOR().mark_failed(message); }

void recording_note_stop_reason(const std::string& reason) { recording::ORCHESTRATOR().note_stop_reason(reason); }

void recording_update_sys_level(float level) {
  // Written so that not-a-number fails the first test and ends as 0.
  const float clamped = level >= 0.0F ? std::fmin(level, 1.0F) : 0.0F;
  recording::ORCHESTRATOR().store_sys_level(clamped);
}

void recording_set_mic_muted(bool muted) { capture::recorder().set_muted(muted); }

void mic_select_input_device(std::string_view name) {
  auto selected = capture::recorder().set_selected(name.empty() ? std::nullopt : std::optional<std::string>(name));
  if (!selected) std::fprintf(stderr, "mic_select_input_device failed: %s\n", selected.error().text().c_str());
}

std::string core_ping() { return "pong"; }

std::string core_version() {
  log::init_logging();
  return MINUTARI_VERSION;
}

void init_logging() { log::init_logging(); }

std::vector<std::string> recording_unfinished_meetings() {
  init_logging();
  auto ids = recording::unfinished_meetings();
  if (!ids) {
    MINUTARI_LOG_WARN("unfinished meetings not listed: {}", ids.error().text());
    return {};
  }
  return std::move(*ids);
}

SavedTracks recording_recover_meeting(std::string_view meeting_id, bool transcribe) {
  return saved_tracks(recording::recover_meeting(meeting_id, recording::after_saving(transcribe)));
}

}  // namespace minutari::interface
