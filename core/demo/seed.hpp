#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The fixed content of the demo library: thirty fictional finished meetings on a Mars farming colony.
namespace minutari::demo {

struct SeedSegment {
  std::string_view speaker;
  std::string_view text;
};

struct SeedActionPoint {
  std::string_view text;
  std::string_view assignee;
  bool done = false;
};

struct SeedSpeakerSuggestion {
  std::string_view old_label;
  std::string_view suggested_name;
  std::string_view evidence;
  double confidence = 0;
};

struct MeetingApp {
  std::string_view name;
  std::string_view bundle_id;
};

struct SeedRecord {
  std::string_view key;  // the meeting id and the base of its file names
  std::string_view title;
  MeetingApp app;
  std::string_view window_title;
  std::string_view folder;
  std::vector<std::string_view> tags;
  std::string_view summary;  // Markdown
  std::string_view summary_source;
  std::vector<SeedSegment> segments;
  std::vector<SeedActionPoint> action_points;
  std::vector<SeedSpeakerSuggestion> speaker_suggestions;
  int64_t days_ago = 0;
  uint32_t hour = 0;  // local start time
  uint32_t minute = 0;
};

// The folders every demo meeting is filed in, created at the top level in this order.
inline constexpr std::array<std::string_view, 5> demo_folder_names{"Procurement", "Operations", "Sales & Logistics",
                                                                   "Team & People", "Board & Investors"};

// The user's own lines carry this label; they are heard on the microphone track.
inline constexpr std::string_view own_speaker_label = "Me";

// The thirty records, "demo-01" to "demo-30", in seeding order.
std::span<const SeedRecord> seed_records();

}  // namespace minutari::demo
