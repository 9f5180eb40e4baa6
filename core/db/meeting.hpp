#pragma once

#include "core/file_stamp.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::db {

// One meeting as stored, fields in the order of the table's columns (every query selects them in this order,
// and the bundle export writes them as JSON keys in this order).
struct MeetingRow {
  std::string id;
  int64_t started_at = 0;  // Unix seconds
  std::optional<int64_t> ended_at;
  std::optional<std::string> app_bundle_id;
  std::optional<std::string> app_name;
  std::optional<std::string> title;
  std::string mic_path;
  std::string sys_path;
  std::string status;
  std::optional<std::string> summary;
  std::optional<std::string> summary_source;
  std::optional<std::string> error;
  std::optional<int64_t> folder_id;
  std::optional<std::string> window_path;
  std::optional<std::string> window_title;

  bool operator==(const MeetingRow&) const = default;
};

// One result of the meeting-level keyword search.
struct MeetingSearchHit {
  MeetingRow meeting;
  std::vector<std::string> matched_speakers;  // byte-wise ascending
  bool matched_title = false;
  bool matched_summary = false;
};

// The versions of a meeting's tracks a length was measured from: the microphone as it plays and the system
// audio, none for a track that was not there.
struct TrackStamps {
  std::optional<FileStamp> mic;
  std::optional<FileStamp> sys;
  bool operator==(const TrackStamps&) const = default;
};

// How long a meeting plays, in whole seconds, as kept beside it, with the tracks it was measured from.
struct MeetingLength {
  std::string meeting_id;
  int64_t length_secs = 0;
  TrackStamps tracks;
};

// A length measured from a meeting's tracks, with the times of the row and the tracks it was measured for.
struct MeasuredLength {
  std::string meeting_id;
  int64_t started_at = 0;
  int64_t ended_at = 0;
  int64_t length_secs = 0;
  TrackStamps tracks;
};

// Values of `status`. "stopping" is never written but counts as unfinished.
namespace meeting_status {
inline constexpr std::string_view preparing = "preparing";
inline constexpr std::string_view recording = "recording";
inline constexpr std::string_view stopping = "stopping";
inline constexpr std::string_view finalizing = "finalizing";
inline constexpr std::string_view done = "done";
inline constexpr std::string_view failed = "failed";
}  // namespace meeting_status

}  // namespace minutari::db
