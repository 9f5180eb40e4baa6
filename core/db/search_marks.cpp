#include "core/db/search_marks.hpp"

#include "core/text.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace minutari::db {
namespace {

// The instances' tokens as inclusive [first, last] token positions of column 0, sorted and joined where
// they overlap.
std::vector<std::pair<int, int>> matched_tokens(const Fts5ExtensionApi* api, Fts5Context* fts) {
  std::vector<std::pair<int, int>> tokens;
  int instances = 0;
  if (api->xInstCount(fts, &instances) != SQLITE_OK) return tokens;
  for (int i = 0; i < instances; ++i) {
    int phrase = 0;
    int column = 0;
    int offset = 0;
    if (api->xInst(fts, i, &phrase, &column, &offset) != SQLITE_OK || column != 0) continue;
    tokens.emplace_back(offset, offset + std::max(1, api->xPhraseSize(fts, phrase)) - 1);
  }
  std::ranges::sort(tokens);
  std::vector<std::pair<int, int>> joined;
  for (const auto& range : tokens) {
    if (!joined.empty() && range.first <= joined.back().second) {
      joined.back().second = std::max(joined.back().second, range.second);
    } else {
      joined.push_back(range);
    }
  }
  return joined;
}

// Walks the column's tokens once, turning token ranges into byte stretches.
struct SpanCollector {
  const std::vector<std::pair<int, int>>& tokens;
  std::vector<TextSpan> spans;
  std::size_t next = 0;
  int position = -1;

  static int on_token(void* context, int flags, const char*, int, int start, int end) {
    auto& self = *static_cast<SpanCollector*>(context);
    // A token given at the same place as the one before it (a synonym) takes no position of its own.
    const bool colocated = (flags & FTS5_TOKEN_COLOCATED) != 0;
    if (!colocated) ++self.position;
    while (self.next < self.tokens.size() && self.tokens[self.next].second < self.position) ++self.next;
    if (self.next == self.tokens.size()) return SQLITE_DONE;
    if (self.position < self.tokens[self.next].first) return SQLITE_OK;
    if (self.position == self.tokens[self.next].first && !colocated) {
      self.spans.push_back({start, end});
    } else if (!self.spans.empty()) {
      self.spans.back().end = std::max<int64_t>(self.spans.back().end, end);
    }
    return SQLITE_OK;
  }
};

// The core hands texts out with each ill-formed sequence as U+FFFD, whose three bytes need not be the
// sequence's length: the spans become offsets into that text.
void as_offsets_into_text_handed_out(std::string_view stored, std::vector<TextSpan>& spans) {
  if (text::is_utf8(stored)) return;
  for (TextSpan& span : spans) {
    span.start = static_cast<int64_t>(text::offset_in_valid_utf8(stored, static_cast<std::size_t>(span.start)));
    span.end = static_cast<int64_t>(text::offset_in_valid_utf8(stored, static_cast<std::size_t>(span.end)));
  }
}

void match_spans(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int, sqlite3_value**) {
  const std::vector<std::pair<int, int>> tokens = matched_tokens(api, fts);
  const char* text = nullptr;
  int length = 0;
  if (tokens.empty() || api->xColumnText(fts, 0, &text, &length) != SQLITE_OK || text == nullptr) {
    sqlite3_result_zeroblob(result, 0);
    return;
  }
  SpanCollector collector{tokens, {}};
  const int tokenized = api->xTokenize(fts, text, length, &collector, &SpanCollector::on_token);
  if (tokenized != SQLITE_OK && tokenized != SQLITE_DONE) {
    sqlite3_result_error_code(result, tokenized);
    return;
  }
  as_offsets_into_text_handed_out(std::string_view(text, static_cast<std::size_t>(length)), collector.spans);
  sqlite3_result_blob64(result, collector.spans.data(), collector.spans.size() * sizeof(TextSpan), SQLITE_TRANSIENT);
}

}  // namespace

Status register_match_spans(sqlite3* connection) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) {
    return fail(std::string("find the full-text interface: ") + sqlite3_errmsg(connection));
  }
  sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (api == nullptr) return fail("find the full-text interface: SQLite has no FTS5");
  if (api->xCreateFunction(api, match_spans_function, nullptr, &match_spans, nullptr) != SQLITE_OK) {
    return fail(std::string("add ") + match_spans_function + ": " + sqlite3_errmsg(connection));
  }
  return {};
}

std::vector<TextSpan> decode_match_spans(std::span<const std::byte> blob) {
  std::vector<TextSpan> spans(blob.size() / sizeof(TextSpan));
  if (!spans.empty()) std::memcpy(spans.data(), blob.data(), spans.size() * sizeof(TextSpan));
  return spans;
}

}  // namespace minutari::db
