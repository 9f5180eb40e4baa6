#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The state the application polls to follow the transcription worker's jobs.
namespace minutari::transcribe {

enum Stage : uint8_t {
  stage_idle = 0,
  stage_preparing = 1,
  stage_decoding = 2,
  stage_recognising_mic = 3,
  stage_recognising_other = 4,
  stage_writing = 5,
  stage_summary = 6,
  stage_done = 7,
  stage_failed = 8,
  stage_labelling_speakers = 9,
};

struct TranscriptionState {
  uint8_t stage = stage_idle;
  // The meeting the worker took up last; kept after its job ends.
  std::optional<std::string> current_meeting;
  // Text of the latest recognised segment.
  std::string current_text;
  // Whole text of the last failed job's error; cleared when a job starts.
  std::optional<std::string> last_error;
  // End of the latest recognised segment on the track's own timeline.
  uint64_t position_ms = 0;
  uint64_t track_total_ms = 0;
};

// The one state record and its lock; held only for single reads and writes, never while a job runs and
// never together with the queue's lock.
struct GuardedState {
  std::mutex mutex;
  TranscriptionState value;
};
GuardedState& STATE();

// Runs `change` on the state under its lock and returns what it returns.
template <class Change>
auto with_state(Change&& change) {
  auto& state = STATE();
  std::lock_guard lock(state.mutex);
  return change(state.value);
}

// Progress of the running job, 0..1, as the bits of a 32-bit float; single loads and stores only.
std::atomic<uint32_t>& PROGRESS_BITS();
void set_progress(float fraction);
float progress();

uint8_t stage();
void set_stage(uint8_t stage);
// A job starts at `stage` for the meeting, with no error from an earlier one.
void begin_job(uint8_t stage, std::string_view meeting_id);
// The running job failed: the failed stage with the error's whole text; the progress stays.
void fail_job(std::string message);
std::string current_text();
std::optional<std::string> current_meeting();
// The empty text when no job has failed since the last one started.
std::string last_error();
uint64_t position_ms();
uint64_t track_total_ms();

// Moves the position; replaces the preview only with a non-empty text.
void set_segment_preview(uint64_t position_ms, std::string_view text);
// A new track begins: position 0, its length, no preview.
void begin_track(uint64_t track_total_ms);

// Called with the stage and the progress after every change of either, on the thread that made the change.
// The application polls instead; this lets a test follow every step of a job. An empty listener removes it.
using StateListener = std::function<void(uint8_t stage, float progress)>;
void set_state_listener(StateListener listener);

}  // namespace minutari::transcribe
