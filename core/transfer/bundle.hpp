#pragma once

#include "core/db/annotations.hpp"
#include "core/db/bookmark.hpp"
#include "core/db/meeting.hpp"
#include "core/db/segment.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A meeting bundle (".mnut"): a ZIP archive of the meetings' media files and one "manifest.json" that
// describes them. The export is its only writer and the import its only reader.
namespace minutari::transfer {

// The newest format this library writes and reads.
inline constexpr uint32_t bundle_format_version = 1;

// Everything that travels with one meeting, as rows of the exporting library.
struct MeetingEntry {
  db::MeetingRow meeting;
  std::vector<db::SegmentRow> segments;         // by start
  std::vector<db::ActionPointRow> action_points;  // by id
  std::vector<db::BookmarkRow> bookmarks;       // by start, then id
  std::vector<std::string> tags;                // by name
  // The library's overrides for the labels this meeting's segments use, by name.
  std::vector<db::SpeakerColorRow> speaker_colors;
  std::vector<std::string> participants;  // most often seen first
  std::vector<std::string> folder_path;   // from the top level down; empty when unfiled
  bool has_clean_mic = false;
  bool has_video = false;

  bool operator==(const MeetingEntry&) const = default;
};

struct Bundle {
  uint32_t version = bundle_format_version;
  std::vector<MeetingEntry> meetings;

  bool operator==(const Bundle&) const = default;
};

// Names of a meeting's entries in the archive, <id> being the meeting's id in the exporting library. They are
// only ever looked up, never used as paths.
std::string mic_entry_name(std::string_view meeting_id);
std::string sys_entry_name(std::string_view meeting_id);
std::string clean_mic_entry_name(std::string_view meeting_id);
std::string video_entry_name(std::string_view meeting_id);
inline constexpr std::string_view manifest_entry_name = "manifest.json";

}  // namespace minutari::transfer
