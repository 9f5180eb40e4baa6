#include "core/db/db.hpp"
#include "core/db/search_marks.hpp"

namespace minutari::db {
namespace {

// The kept matches' rows and snippets, in the kept order. SQLite computes every selected column before
// sorting, and making a snippet for each of tens of thousands of matches took most of the time, so the
// snippets are made for the kept matches only; the CROSS JOINs look each one up in the index by its rowid.
constexpr std::string_view rows_of_best =
    "SELECT s.meeting_id, s.id, s.start_ms, s.end_ms, s.speaker, s.text, "
    "snippet(segments_fts, 0, char(2), char(3), '…', 12) "
    "FROM best CROSS JOIN segments_fts ON segments_fts.rowid = best.id CROSS JOIN segments s ON s.id = best.id "
    "WHERE segments_fts MATCH ?1 ORDER BY best.started_at DESC, best.start_ms ASC";

// Every match, sorted, then the first `limit`: right while matches are few.
const std::string sorted_search_sql =
    "WITH best AS ("
    " SELECT s.id AS id, m.started_at AS started_at, s.start_ms AS start_ms"
    " FROM segments_fts JOIN segments s ON s.id = segments_fts.rowid JOIN meetings m ON m.id = s.meeting_id"
    " WHERE segments_fts MATCH ?1 ORDER BY m.started_at DESC, s.start_ms ASC LIMIT ?2) " +
    std::string(rows_of_best);

// Meetings newest first, each one's segments in order, each looked up in the index, stopping at the limit:
// a word found in a large part of the library is met again within a few segments, where sorting all of its
// matches would take hundreds of milliseconds.
const std::string walking_search_sql =
    "WITH best AS ("
    " SELECT s.id AS id, m.started_at AS started_at, s.start_ms AS start_ms"
    " FROM meetings m INDEXED BY meetings_started_at_idx CROSS JOIN segments s INDEXED BY segments_meeting_idx"
    " ON s.meeting_id = m.id"
    " WHERE EXISTS (SELECT 1 FROM segments_fts WHERE segments_fts MATCH ?1 AND segments_fts.rowid = s.id)"
    " ORDER BY m.started_at DESC, s.start_ms ASC LIMIT ?2) " +
    std::string(rows_of_best);

// The walk pays off once matches far outnumber the hits asked for; counting stops at this many.
constexpr int64_t walk_from_matches = 20'000;
constexpr int64_t walk_up_to_limit = 1'000;

// Whether the query matches at least `walk_from_matches` segments; false when it cannot be run.
bool matches_widely(sqlite::Connection& c, std::string_view query) {
  auto counted = c.query_value<int64_t>(
      "SELECT count(*) FROM (SELECT rowid FROM segments_fts WHERE segments_fts MATCH ?1 LIMIT ?2)", query,
      walk_from_matches);
  return counted && *counted >= walk_from_matches;
}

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

// Runs `search` with the query, and when FTS5 cannot parse it, with the query as one phrase.
// FTS5 reports a query it cannot parse as a plain SQLITE_ERROR. Users type words with hyphens, apostrophes
// and stray quotes ("follow-up", "don't"), which are such errors as operators but fine as words: those are
// looked for once more as one phrase. When that cannot be parsed either, the first error stands, marked as
// the query's fault rather than the library's.
template <class Search>
auto with_words_fallback(sqlite::Connection& c, std::string_view query, Search search) -> decltype(search(query)) {
  auto found = search(query);
  if (found || sqlite3_extended_errcode(c.get()) != SQLITE_ERROR) return found;
  auto as_words = search(as_phrase(query));
  if (as_words) return as_words;
  if (sqlite3_extended_errcode(c.get()) != SQLITE_ERROR) return as_words;
  return fail(std::string(unreadable_search_text) + ": " + found.error().root());
}

// One meeting's segments in order, each looked up in the index by its rowid, with where it matched.
const std::string marks_sql =
    std::string("SELECT s.id, ") + match_spans_function +
    "(segments_fts) FROM segments s INDEXED BY segments_meeting_idx CROSS JOIN segments_fts"
    " ON segments_fts.rowid = s.id WHERE s.meeting_id = ?2 AND segments_fts MATCH ?1 ORDER BY s.start_ms";

Result<SegmentMarks> read_marks(const sqlite::Statement& row) {
  SegmentMarks marks;
  sqlite::Blob spans;
  if (auto read = row.read(marks.segment_id, spans); !read) return std::unexpected(std::move(read.error()));
  marks.spans = decode_match_spans(spans);
  return marks;
}

}  // namespace

Result<std::vector<SegmentSearchHit>> Db::search_segments(std::string_view query, int64_t limit) {
  return locked("search segments", [&](sqlite::Connection& c) -> Result<std::vector<SegmentSearchHit>> {
    const bool walk = limit >= 0 && limit <= walk_up_to_limit && matches_widely(c, query);
    const std::string& search_sql = walk ? walking_search_sql : sorted_search_sql;
    return with_words_fallback(c, query, [&](std::string_view asked) { return c.query_readable(search_sql, read_hit, asked, limit); });
  });
}

Result<std::vector<SegmentMarks>> Db::search_marks(std::string_view meeting_id, std::string_view query) {
  return locked("search marks", [&](sqlite::Connection& c) -> Result<std::vector<SegmentMarks>> {
    return with_words_fallback(c, query,
                               [&](std::string_view asked) { return c.query(marks_sql, read_marks, asked, meeting_id); });
  });
}

}  // namespace minutari::db
