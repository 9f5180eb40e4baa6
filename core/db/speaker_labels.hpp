#pragma once

#include "core/db/sqlite.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace minutari::db {

// The distinct speaker labels of the segments, each with the meetings that use it, kept between meeting
// searches: reading every segment costs far more than a search may take, and while someone types a query the
// database does not change. The copy is read again whenever the database has changed since, through this
// connection (its change counter) or another one (SQLite's data version).
class SpeakerLabels {
 public:
  // Labels whose lower-cased form contains `lowered_query`, by meeting identifier (unsorted). The views stay
  // valid until the next call.
  using Matches = std::unordered_map<std::string_view, std::vector<std::string_view>>;
  Result<Matches> matching(sqlite::Connection& connection, std::string_view lowered_query);

 private:
  struct Label {
    std::string text;
    std::string lowered;
    std::vector<uint32_t> meetings;  // indexes into meeting_ids_, ascending, no repeats
  };
  struct Version {
    int64_t data_version = 0;
    int64_t total_changes = 0;
    bool operator==(const Version&) const = default;
  };

  static Result<Version> version_of(sqlite::Connection& connection);
  Status reload(sqlite::Connection& connection);

  std::optional<Version> loaded_;
  std::vector<std::string> meeting_ids_;
  std::vector<Label> labels_;
};

}  // namespace minutari::db
