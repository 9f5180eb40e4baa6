#pragma once

#include "core/db/segment.hpp"
#include "core/db/sqlite.hpp"
#include "core/error.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace minutari::db {

// The distinct labels (neither NULL nor empty) of one meeting's segments, in the order they first speak.
Result<std::vector<std::string>> meeting_speaker_labels(sqlite::Connection& connection, std::string_view meeting_id);

// The distinct speaker labels of the segments, each with the meetings that use it, kept between meeting
// searches and speaker lists: reading every segment costs far more than a search or a sidebar refresh may
// take. Temporary triggers record the meetings whose segments changed through this connection, and only their
// labels are read again before the next use; a change by another connection (SQLite's data version) makes the
// whole copy be read again.
class SpeakerLabels {
 public:
  // Labels whose lower-cased form contains `lowered_query`, by meeting identifier (unsorted). The views stay
  // valid until the next call.
  using Matches = std::unordered_map<std::string_view, std::vector<std::string_view>>;
  Result<Matches> matching(sqlite::Connection& connection, std::string_view lowered_query);
  // Each label used in at least one of the meetings whose identifiers `meetings_sql` selects, with the number
  // of those meetings that use it; most used first, then by label (byte order).
  Result<std::vector<SpeakerCount>> counts(sqlite::Connection& connection, std::string_view meetings_sql);

 private:
  // Brings the copy in line with the database.
  Status refresh(sqlite::Connection& connection);
  struct Label {
    std::string text;
    std::string lowered;
    std::vector<uint32_t> meetings;  // indexes into meeting_ids_, ascending, no repeats
  };
  Status reload(sqlite::Connection& connection);
  Status apply_changes(sqlite::Connection& connection);
  // The index of the meeting's id in meeting_ids_, added when new.
  uint32_t meeting_index(std::string_view meeting_id);
  // Records that the meeting uses the label.
  void add_use(uint32_t meeting, std::string_view speaker);

  std::optional<int64_t> data_version_;
  std::vector<std::string> meeting_ids_;
  // Looked up by views too, without a copy of the identifier.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> meeting_indexes_;
  std::vector<Label> labels_;
  std::unordered_map<std::string, uint32_t> label_indexes_;
};

}  // namespace minutari::db
