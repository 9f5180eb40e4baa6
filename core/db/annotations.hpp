#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Rows of the small tables that annotate meetings. Fields are in the order of the query columns (the bundle
// export writes action points and speaker colours with these names as JSON keys, in this order).
namespace minutari::db {

struct ActionPointRow {
  int64_t id = 0;
  std::string meeting_id;
  std::string text;
  std::optional<std::string> assignee;
  bool done = false;
  std::optional<std::string> reminder_id;  // the reminder made from it, if any

  bool operator==(const ActionPointRow&) const = default;
};

// A participant name read from the meeting's window video, with the number of frames it was read in.
struct Participant {
  std::string name;
  uint32_t seen = 0;
};

// The colour the user chose for a speaker label, library-wide; "#3B82F6" as the application writes it.
struct SpeakerColorRow {
  std::string name;
  std::string color_hex;

  bool operator==(const SpeakerColorRow&) const = default;
};

// Suggestion status values; a suggestion is born pending.
namespace suggestion_status {
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view accepted = "accepted";
inline constexpr std::string_view dismissed = "dismissed";
}  // namespace suggestion_status

// A proposed real name for a placeholder speaker label.
struct SpeakerSuggestionRow {
  int64_t id = 0;
  std::string meeting_id;
  std::string old_label;
  std::string suggested_name;
  double confidence = 0;
  std::optional<std::string> evidence;
  std::string status;

  bool operator==(const SpeakerSuggestionRow&) const = default;
};

struct NewSpeakerSuggestion {
  std::string old_label;
  std::string suggested_name;
  double confidence = 0;
  std::string evidence;  // stored as given, an empty text included
};

// A proposed tag or folder ("tag" or "folder") for a meeting; target_id 0 means accepting creates one named
// target_name.
struct CategorySuggestionRow {
  int64_t id = 0;
  std::string meeting_id;
  std::string kind;
  int64_t target_id = 0;
  std::string target_name;
  double confidence = 0;
  std::string status;

  bool operator==(const CategorySuggestionRow&) const = default;
};

struct NewCategorySuggestion {
  std::string kind;
  int64_t target_id = 0;
  std::string target_name;
  double confidence = 0;
};

}  // namespace minutari::db
