#pragma once

#include "core/interface/core_result.hpp"
#include "core/interface/saved_tracks.hpp"
#include "core/recording/orchestrator.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The recording services the application calls through the flat interface.
namespace minutari::interface {

// Starts logging, then a recording on the process's orchestrator. A failure gives none and leaves its whole
// text for recording_last_error; a success empties that.
std::optional<recording::RecordingHandle> recording_start();
// Finishes the process's recording; the last error as for recording_start.
std::optional<recording::RecordingHandle> recording_finish();
// The text of the last failed start or finish; empty after a success.
std::string recording_last_error();
// The system side's first buffer arrived: the microphone starts.
CoreResult recording_mark_sys_started();
// The system track's clock (see TrackClock) and the boot-time clock its arrivals are stamped with, in
// nanoseconds.
int64_t recording_clock_now();
void recording_sys_track_begin();
// A negative count of frames counts as none.
capture::TrackClock::Steps recording_sys_track_arrived(int64_t frames, int64_t at_ns);
capture::TrackClock::Steps recording_sys_track_finish();
// Where the microphone's track got silence for audio that never came so far, while it records too.
std::vector<recording::MissedStretch> recording_mic_missed();
// None while the orchestrator holds no recording.
std::optional<recording::RecordingSnapshot> recording_snapshot();
// Stops the microphone and fails the recording and its meeting with `message`.
void recording_mark_failed(const std::string& message);
void recording_note_stop_reason(const std::string& reason);

// Meetings an earlier run left unfinished, oldest first; empty without a database.
std::vector<std::string> recording_unfinished_meetings();
// Saves one of them as a normal stop would have (`transcribe` as for finalising).
SavedTracks recording_recover_meeting(std::string_view meeting_id, bool transcribe);

// Stores the application's system-audio level, clamped to 0..1 (not a number counts as silence).
void recording_update_sys_level(float level);
void recording_set_mic_muted(bool muted);
// An empty name means the system's default input. A failure is only written to standard error.
void mic_select_input_device(std::string_view name);

// "pong": the core answers.
std::string core_ping();
// "0.0.1"; starts logging.
std::string core_version();
void init_logging();

}  // namespace minutari::interface
