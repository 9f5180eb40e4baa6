#include "core/db/db.hpp"

namespace minutari::db {
namespace {

// The best `limit` matches first, then the snippets of those only: SQLite computes every selected column
// before sorting, and making a snippet for each of tens of thousands of matches took most of the time. The
// CROSS JOINs keep that order: each kept match is looked up in the index by its rowid.
constexpr std::string_view search_sql =
    "WITH best AS ("
    " SELECT s.id AS id, m.started_at AS started_at, s.start_ms AS start_ms"
    " FROM segments_fts JOIN segments s ON s.id = segments_fts.rowid JOIN meetings m ON m.id = s.meeting_id"
    " WHERE segments_fts MATCH ?1 ORDER BY m.started_at DESC, s.start_ms ASC LIMIT ?2) "
    "SELECT s.meeting_id, s.id, s.start_ms, s.end_ms, s.speaker, s.text, "
    "snippet(segments_fts, 0, char(2), char(3), '…', 12) "
    "FROM best CROSS JOIN segments_fts ON segments_fts.rowid = best.id CROSS JOIN segments s ON s.id = best.id "
    "WHERE segments_fts MATCH ?1 ORDER BY best.started_at DESC, best.start_ms ASC";

Result<SegmentSearchHit> read_hit(const sqlite::Statement& row) {
  SegmentSearchHit hit;
  if (auto read = row.read(hit.meeting_id, hit.segment_id, hit.start_ms, hit.end_ms, hit.speaker, hit.text, hit.snippet);
      !read) {
    return std::unexpected(std::move(read.error()));
  }
  return hit;
}

// The whole query as one FTS5 phrase: every double quote doubled, the text quoted.
std::string as_phrase(std::string_view query) {
  std::string phrase = "\"";
  for (char c : query) {
    if (c == '"') phrase += '"';
    phrase += c;
  }
  phrase += '"';
  return phrase;
}

}  // namespace

Result<std::vector<SegmentSearchHit>> Db::search_segments(std::string_view query, int64_t limit) {
  return locked("search segments", [&](sqlite::Connection& c) -> Result<std::vector<SegmentSearchHit>> {
    auto hits = c.query(search_sql, read_hit, query, limit);
    // FTS5 reports a query it cannot parse as a plain SQLITE_ERROR. Users type words with hyphens,
    // apostrophes and stray quotes ("follow-up", "don't"), which are such errors as operators but fine as
    // words: those are looked for once more as one phrase, and the first error stands if that fails too.
    if (hits || sqlite3_extended_errcode(c.get()) != SQLITE_ERROR) return hits;
    auto as_words = c.query(search_sql, read_hit, as_phrase(query), limit);
    if (!as_words) return hits;
    return as_words;
  });
}

}  // namespace minutari::db
