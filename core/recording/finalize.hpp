#pragma once

#include "core/db/meeting.hpp"
#include "core/error.hpp"

#include <filesystem>
#include <string>
#include <string_view>

// What happens to a finished recording's files once the orchestrator has let go of it: each live WAV becomes
// an Ogg Opus track, the tracks get their human-readable names and the meeting is marked "done" (or
// "failed" when a step went wrong). Called on the application's background queue; no lock of their own.
namespace minutari::recording {

// Encodes the WAV to its Opus track's path and returns that path. A WAV that is not there (the microphone
// never started) gives one second of silence, so the meeting can still be finalised.
Result<std::string> recording_convert_opus_track(std::string_view wav_path);

// Where the Opus track of a live WAV goes: the same path with the extension "opus".
std::filesystem::path opus_track_path(const std::filesystem::path& wav);

// What a meeting's track names are made of: its window title when that holds more than white space, else the
// application's name, else nothing.
std::string track_label(const db::MeetingRow& meeting);

struct FinalTracks {
  std::string mic;
  std::string sys;

  bool operator==(const FinalTracks&) const = default;
};

// Renames both tracks after the meeting's start time and window title (else application name) into the
// microphone track's folder, with a base no other meeting's files use. Whatever fails, the result names
// the files as they really are on disk.
FinalTracks humanize_final_opus_paths(std::string_view meeting_id, std::string_view mic_opus_path,
                                      std::string_view sys_opus_path);

// What follows a saved meeting. A transcription is kept as pending work in the same transaction that stores
// the meeting "done", so that a process ending before it is queued leaves it to the next start.
enum class AfterSaving { nothing, transcription };

inline AfterSaving after_saving(bool transcribe) { return transcribe ? AfterSaving::transcription : AfterSaving::nothing; }

// Names the tracks and marks the meeting "done" with their paths. When the store refuses, the tracks go back
// to the paths given and its error is returned; without a database they are named and nothing is stored.
Result<FinalTracks> recording_finalize_meeting(std::string_view meeting_id, std::string_view mic_opus_path,
                                               std::string_view sys_opus_path, AfterSaving after);

// Marks the meeting "failed" with `message`.
void recording_fail_meeting(std::string_view meeting_id, std::string_view message);

}  // namespace minutari::recording
