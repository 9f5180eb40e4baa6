#pragma once

#include "core/db/catalogue.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace minutari::db {

// A phrase the user marked in a transcript, fields in the order of the listing's columns (the bundle export
// writes them as JSON keys in this order).
struct BookmarkRow {
  int64_t id = 0;
  std::string meeting_id;
  std::optional<int64_t> segment_id;  // absent once the segment is gone (re-transcription)
  int64_t start_ms = 0;               // from the meeting's start, so jumping and sorting need no segment
  std::optional<int64_t> char_start;
  std::optional<int64_t> char_end;
  std::optional<std::string> speaker;
  std::string quote;  // never empty
  std::optional<std::string> note;  // never empty when present
  std::optional<int64_t> folder_id;
  int64_t created_at = 0;  // Unix milliseconds
  std::optional<std::string> meeting_title;

  bool operator==(const BookmarkRow&) const = default;
};

using BookmarkFolderRow = FolderRow;

// Which bookmarks a listing selects; a folder selects only the bookmarks directly in it.
struct BookmarkFilter {
  enum class Kind { all, unfiled, folder };
  Kind kind = Kind::all;
  int64_t folder_id = 0;

  static BookmarkFilter all() { return {}; }
  static BookmarkFilter unfiled() { return {Kind::unfiled, 0}; }
  static BookmarkFilter folder(int64_t id) { return {Kind::folder, id}; }
};

// Orders of a bookmark listing, by their codes.
enum class BookmarkSort : uint8_t {
  newest = 0,      // created_at, then id, descending
  by_meeting = 1,  // most recently started meeting first, then position in the meeting
  by_speaker = 2,  // speaker ignoring ASCII case, no speaker first, then newest
  by_quote = 3,    // quote ignoring ASCII case, then newest
};

}  // namespace minutari::db
