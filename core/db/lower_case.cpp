#include "core/db/lower_case.hpp"

#include <unicode/bytestream.h>
#include <unicode/edits.h>
#include <unicode/utf8.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>

namespace minutari::db {

std::string lower_case(std::string_view text) {
  // Searches lower-case every title, summary and speaker label: ASCII text, the common case, is done in one
  // pass that the compiler vectorises, and only text with other characters goes through ICU.
  std::string lowered(text);
  unsigned char high_bits = 0;
  for (char& c : lowered) {
    const auto byte = static_cast<unsigned char>(c);
    high_bits |= byte;
    c = static_cast<char>(static_cast<unsigned char>(byte - 'A') < 26 ? byte + ('a' - 'A') : byte);
  }
  if ((high_bits & 0x80) == 0) return lowered;

  lowered.clear();
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(text);
  icu::StringByteSink<std::string> sink(&lowered);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                            status);
  if (U_FAILURE(status)) return std::string(text);
  return lowered;
}

namespace {

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

// For every byte of lower_case(text), the stretch of `text` it came from: a character's own bytes, or the
// whole of what was changed into it.
std::vector<TextSpan> lowered_origins(std::string_view text, std::size_t lowered_size) {
  std::vector<TextSpan> origins(lowered_size);
  icu::Edits edits;
  std::string ignored;
  icu::StringByteSink<std::string> sink(&ignored);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, &edits,
                            status);
  if (U_FAILURE(status) || ignored.size() != lowered_size) {
    for (std::size_t i = 0; i < lowered_size; ++i) origins[i] = {0, static_cast<int64_t>(text.size())};
    return origins;
  }
  for (auto edit = edits.getFineIterator(); edit.next(status);) {
    for (int32_t i = 0; i < edit.newLength(); ++i) {
      const int64_t source = edit.sourceIndex();
      origins[edit.destinationIndex() + i] =
          edit.hasChange() ? TextSpan{source, source + edit.oldLength()} : TextSpan{source + i, source + i + 1};
    }
  }
  return origins;
}

void append_utf8(UChar32 c, std::string& out) {
  icu::UnicodeString(c).toUTF8String(out);
}

// Folds `text` for search a character at a time; with `origins`, records for every byte of the result the
// stretch of `text` it came from, so what a search finds in the folded text can be shown in the text.
std::string fold(std::string_view text, std::vector<TextSpan>* origins) {
  std::string lowered = lower_case(text);
  if (is_ascii(lowered)) {
    if (origins != nullptr) {
      for (std::size_t i = 0; i < lowered.size(); ++i) origins->push_back({int64_t(i), int64_t(i) + 1});
    }
    return lowered;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || lowered.size() > static_cast<std::size_t>(INT32_MAX)) return lowered;
  const std::vector<TextSpan> lowered_from =
      origins != nullptr ? lowered_origins(text, lowered.size()) : std::vector<TextSpan>{};
  std::string folded;
  folded.reserve(lowered.size());
  const auto length = static_cast<int32_t>(lowered.size());
  icu::UnicodeString parts;
  std::size_t last_character = 0;
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(lowered.data(), at, length, c);
    const std::size_t before = folded.size();
    if (c < 0) {
      append_utf8(0xFFFD, folded);
    } else if (c < 0x80) {
      folded += static_cast<char>(c);
    } else if (decompose->getDecomposition(c, parts)) {
      for (int32_t i = 0; i < parts.length(); i = parts.moveIndex32(i, 1)) {
        if (u_charType(parts.char32At(i)) != U_NON_SPACING_MARK) append_utf8(parts.char32At(i), folded);
      }
    } else if (u_charType(c) != U_NON_SPACING_MARK) {
      append_utf8(c, folded);
    }
    if (origins == nullptr) continue;
    const TextSpan from{lowered_from[start].start, lowered_from[at - 1].end};
    if (folded.size() > before) {
      origins->insert(origins->end(), folded.size() - before, from);
      last_character = before;
    } else {
      // A mark that folds away belongs to the character it accents.
      for (std::size_t i = last_character; i < origins->size(); ++i) (*origins)[i].end = from.end;
    }
  }
  return folded;
}

}  // namespace

std::string search_folded(std::string_view text) { return fold(text, nullptr); }

std::vector<TextSpan> folded_occurrences(std::string_view text, std::string_view folded_query) {
  std::vector<TextSpan> found;
  if (folded_query.empty()) return found;
  std::vector<TextSpan> origins;
  const std::string folded = fold(text, &origins);
  for (std::size_t at = folded.find(folded_query); at != std::string::npos;
       at = folded.find(folded_query, at + folded_query.size())) {
    const TextSpan span{origins[at].start, origins[at + folded_query.size() - 1].end};
    if (!found.empty() && span.start < found.back().end) {
      found.back().end = std::max(found.back().end, span.end);
    } else {
      found.push_back(span);
    }
  }
  return found;
}

}  // namespace minutari::db
