#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::db {

// What the detail tells about a meeting beside its row: how its recording was saved and why its last
// transcription failed. Kept out of the meeting's own columns, which bundles carry as they are.
struct MeetingNotes {
  std::optional<std::string> recovery_note;
  std::optional<std::string> transcribe_error;

  bool operator==(const MeetingNotes&) const = default;
};

// Work on a meeting that outlives the process: queued or running when it ended, taken up again at the next
// start in the order it was queued.
namespace pending_kind {
inline constexpr std::string_view transcribe = "transcribe";
inline constexpr std::string_view summary = "summary";
// The steps after a finished transcription: names from the window video, then the summary request.
inline constexpr std::string_view follow_up = "follow_up";
// A transcription that failed for want of its Whisper model, to run again once the model is on disk.
inline constexpr std::string_view model_wait = "model_wait";
}  // namespace pending_kind

// The work after a transcription that can fail on its own; each keeps its last failure until it next succeeds.
namespace follow_up_operation {
inline constexpr std::string_view summary = "summary";
inline constexpr std::string_view speaker_naming = "speaker_naming";
inline constexpr std::string_view categorizing = "categorizing";
inline constexpr std::string_view video_names = "video_names";
}  // namespace follow_up_operation

struct FollowUpFailure {
  std::string operation;
  // The error as the service gave it, with the service named.
  std::string message;

  bool operator==(const FollowUpFailure&) const = default;
};

struct PendingJob {
  int64_t seq = 0;
  std::string meeting_id;
  std::string kind;

  bool operator==(const PendingJob&) const = default;
};

}  // namespace minutari::db
