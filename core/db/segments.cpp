#include "core/db/batch_writes.hpp"
#include "core/db/db.hpp"
#include "core/db/meeting_reader.hpp"

namespace minutari::db {
namespace {

constexpr std::string_view insert_segment_sql =
    "INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES (?1, ?2, ?3, ?4, ?5)";

Result<SegmentRow> read_segment(const sqlite::Statement& row) {
  SegmentRow s;
  if (auto read = row.read(s.id, s.meeting_id, s.start_ms, s.end_ms, s.speaker, s.text); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return s;
}

}  // namespace

Result<std::vector<SegmentRow>> Db::list_segments(std::string_view meeting_id) {
  return locked("list segments", [&](sqlite::Connection& c) {
    return c.query_readable(
        "SELECT id, meeting_id, start_ms, end_ms, speaker, text FROM segments WHERE meeting_id = ?1 ORDER BY start_ms",
        read_segment, meeting_id);
  });
}

Result<std::vector<SpeakerCount>> Db::list_speakers() {
  return locked("list speakers", [&](sqlite::Connection& c) {
    return speaker_labels_.counts(c, "SELECT id FROM meetings WHERE " + status_in("status", {"'done'"}));
  });
}

Result<std::vector<std::string>> Db::meeting_speakers(std::string_view meeting_id) {
  return locked("meeting speakers",
                [&](sqlite::Connection& c) { return meeting_speaker_labels(c, meeting_id); });
}

Result<int64_t> Db::count_segments() {
  return locked("count segments",
                [](sqlite::Connection& c) { return c.query_value<int64_t>("SELECT COUNT(*) FROM segments"); });
}

Result<int64_t> Db::insert_segment(std::string_view meeting_id, int64_t start_ms, int64_t end_ms,
                                   std::optional<std::string_view> speaker, std::string_view text) {
  return locked("insert segment", [&](sqlite::Connection& c) -> Result<int64_t> {
    if (auto inserted = c.execute(insert_segment_sql, meeting_id, start_ms, end_ms, speaker, text); !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
    return sqlite3_last_insert_rowid(c.get());
  });
}

Status Db::rename_speaker(std::string_view meeting_id, std::string_view old_label, std::string_view new_label) {
  return locked("rename speaker", [&](sqlite::Connection& c) {
    return c.execute("UPDATE segments SET speaker = ?2 WHERE meeting_id = ?1 AND CAST(speaker AS TEXT) = ?3",
                     meeting_id, new_label, old_label);
  });
}

Result<std::vector<MeetingRow>> Db::meetings_with_speaker(std::string_view label, int64_t limit) {
  return locked("meetings with speaker", [&](sqlite::Connection& c) {
    return c.query_readable("SELECT DISTINCT " + meeting_columns("m") +
                       " FROM meetings m JOIN segments s ON s.meeting_id = m.id WHERE CAST(s.speaker AS TEXT) = ?1 "
                       "ORDER BY m.started_at DESC LIMIT ?2",
                   read_meeting, label, limit);
  });
}

Result<uint64_t> Db::delete_segments_for_meeting(std::string_view meeting_id) {
  return locked("delete segments for meeting", [&](sqlite::Connection& c) -> Result<uint64_t> {
    auto deleted = c.execute_changes("DELETE FROM segments WHERE meeting_id = ?1", meeting_id);
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    return static_cast<uint64_t>(*deleted);
  });
}

Result<uint64_t> Db::replace_transcript(std::string_view meeting_id, std::span<const NewSegment> segments) {
  return locked("replace transcript", [&](sqlite::Connection& c) -> Result<uint64_t> {
    auto transaction = sqlite::Transaction::begin(c);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    auto deleted = c.execute_changes("DELETE FROM segments WHERE meeting_id = ?1", meeting_id);
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    // Suggestions name the old transcript's labels, which the new one need not have.
    if (auto cleared = c.execute("DELETE FROM speaker_suggestions WHERE meeting_id = ?1", meeting_id); !cleared) {
      return std::unexpected(std::move(cleared.error()));
    }
    auto inserted = insert_each(c, insert_segment_sql, segments, [&](sqlite::Statement& insert, const NewSegment& s) {
      return insert.bind(meeting_id, s.start_ms, s.end_ms, s.speaker, s.text);
    });
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
    return static_cast<uint64_t>(*deleted);
  });
}

}  // namespace minutari::db
