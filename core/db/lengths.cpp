#include "core/db/batch_writes.hpp"
#include "core/db/db.hpp"

namespace minutari::db {
namespace {

// IS rather than =: a stored path compares equal only in the storage class it was copied in.
constexpr std::string_view still_describing = R"sql(
SELECT l.meeting_id, l.length_secs FROM meeting_lengths l JOIN meetings m ON m.id = l.meeting_id
WHERE m.started_at IS l.started_at AND m.ended_at IS l.ended_at AND m.mic_path IS l.mic_path
  AND m.sys_path IS l.sys_path)sql";

Result<MeetingLength> read_length(const sqlite::Statement& row) {
  MeetingLength length;
  if (auto read = row.read(length.meeting_id, length.length_secs); !read) return std::unexpected(std::move(read.error()));
  return length;
}

}  // namespace

Result<std::vector<MeetingLength>> Db::stored_lengths(std::optional<std::span<const std::string_view>> meeting_ids) {
  return locked("read stored lengths", [&](sqlite::Connection& c) -> Result<std::vector<MeetingLength>> {
    // A reader may open a library that no build keeping lengths has opened for writing yet.
    auto tables = c.query_value<int64_t>(
        "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = 'meeting_lengths'");
    if (!tables) return std::unexpected(std::move(tables.error()));
    if (*tables == 0) return std::vector<MeetingLength>{};
    if (!meeting_ids) return c.query(still_describing, read_length);
    // One lookup per meeting: a list that shows a few of thousands reads only theirs.
    auto lookup = c.prepare(std::string(still_describing) + " AND l.meeting_id = ?1");
    if (!lookup) return std::unexpected(std::move(lookup.error()));
    std::vector<MeetingLength> lengths;
    for (const std::string_view id : *meeting_ids) {
      if (auto bound = lookup->bind(id); !bound) return std::unexpected(std::move(bound.error()));
      auto found = lookup->step();
      if (!found) return std::unexpected(std::move(found.error()));
      if (*found) {
        auto length = read_length(*lookup);
        if (!length) return std::unexpected(std::move(length.error()));
        lengths.push_back(std::move(*length));
      }
      lookup->reset();
    }
    return lengths;
  });
}

Status Db::store_lengths(std::span<const MeasuredLength> lengths) {
  return locked("store lengths", [&](sqlite::Connection& c) -> Status {
    auto transaction = sqlite::Transaction::begin(c);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    // The tracks' paths are copied from the row as stored, so that they compare equal however they were written.
    auto stored = insert_each(
        c,
        "INSERT OR REPLACE INTO meeting_lengths (meeting_id, started_at, ended_at, mic_path, sys_path, length_secs) "
        "SELECT id, started_at, ended_at, mic_path, sys_path, ?4 FROM meetings "
        "WHERE id = ?1 AND started_at = ?2 AND ended_at = ?3",
        lengths, [](sqlite::Statement& insert, const MeasuredLength& length) {
          return insert.bind(length.meeting_id, length.started_at, length.ended_at, length.length_secs);
        });
    if (!stored) return stored;
    return transaction->commit();
  });
}

}  // namespace minutari::db
