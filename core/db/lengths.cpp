#include "core/db/batch_writes.hpp"
#include "core/db/db.hpp"

namespace minutari::db {
namespace {

// IS rather than =: a stored path compares equal only in the storage class it was copied in. A row that names
// no track it was measured from was kept by a build that stored end − start where it could not measure.
constexpr std::string_view still_describing = R"sql(
SELECT l.meeting_id, l.length_secs, l.mic_size, l.mic_modified_ns, l.sys_size, l.sys_modified_ns
FROM meeting_lengths l JOIN meetings m ON m.id = l.meeting_id
WHERE m.started_at IS l.started_at AND m.ended_at IS l.ended_at AND m.mic_path IS l.mic_path
  AND m.sys_path IS l.sys_path AND (l.mic_modified_ns IS NOT NULL OR l.sys_modified_ns IS NOT NULL))sql";

std::optional<FileStamp> stamp_from(std::optional<int64_t> size, std::optional<int64_t> modified_ns) {
  if (!size || !modified_ns) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(*size), *modified_ns};
}

Result<MeetingLength> read_length(const sqlite::Statement& row) {
  MeetingLength length;
  std::optional<int64_t> mic_size, mic_modified_ns, sys_size, sys_modified_ns;
  if (auto read = row.read(length.meeting_id, length.length_secs, mic_size, mic_modified_ns, sys_size, sys_modified_ns);
      !read) {
    return std::unexpected(std::move(read.error()));
  }
  length.tracks = {.mic = stamp_from(mic_size, mic_modified_ns), .sys = stamp_from(sys_size, sys_modified_ns)};
  return length;
}

std::optional<int64_t> size_of(const std::optional<FileStamp>& stamp) {
  return stamp ? std::optional(static_cast<int64_t>(stamp->size)) : std::nullopt;
}

std::optional<int64_t> modified_ns_of(const std::optional<FileStamp>& stamp) {
  return stamp ? std::optional(stamp->mtime_ns) : std::nullopt;
}

}  // namespace

Result<std::vector<MeetingLength>> Db::stored_lengths(std::optional<std::span<const std::string_view>> meeting_ids) {
  return locked("read stored lengths", [&](sqlite::Connection& c) -> Result<std::vector<MeetingLength>> {
    // A reader may open a library that no build keeping lengths, or their tracks' stamps, has opened for
    // writing yet.
    auto tables = c.query_value<int64_t>(
        "SELECT COUNT(*) FROM pragma_table_info('meeting_lengths') WHERE name = 'sys_modified_ns'");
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
        "INSERT OR REPLACE INTO meeting_lengths (meeting_id, started_at, ended_at, mic_path, sys_path, length_secs, "
        "mic_size, mic_modified_ns, sys_size, sys_modified_ns) "
        "SELECT id, started_at, ended_at, mic_path, sys_path, ?4, ?5, ?6, ?7, ?8 FROM meetings "
        "WHERE id = ?1 AND started_at = ?2 AND ended_at = ?3",
        lengths, [](sqlite::Statement& insert, const MeasuredLength& length) {
          const TrackStamps& tracks = length.tracks;
          return insert.bind(length.meeting_id, length.started_at, length.ended_at, length.length_secs,
                             size_of(tracks.mic), modified_ns_of(tracks.mic), size_of(tracks.sys),
                             modified_ns_of(tracks.sys));
        });
    if (!stored) return stored;
    return transaction->commit();
  });
}

}  // namespace minutari::db
