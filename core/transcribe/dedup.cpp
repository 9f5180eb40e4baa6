#include "core/transcribe/dedup.hpp"

#include "core/text.hpp"

#include <unicode/uchar.h>

#include <cstdlib>
#include <deque>

namespace minutari::transcribe {
namespace {

bool letter_or_number(char32_t c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Pieces of a text each ending after ".", "!" or "?" (the rest after the last mark is a piece too), trimmed,
// empty ones dropped.
std::vector<std::string> sentences(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t begin = 0;
  auto add = [&](std::size_t end) {
    auto piece = text::trim_white_space(text.substr(begin, end - begin));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    begin = end;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.' || text[i] == '!' || text[i] == '?') add(i + 1);
  }
  add(text.size());
  return pieces;
}

// A run of three or more equal sentences keeps only its first; shorter runs stay whole.
std::string collapse_repeated_sentences(const std::string& text) {
  const auto pieces = sentences(text);
  if (pieces.size() < 3) return text;
  std::string collapsed;
  auto keep = [&](const std::string& piece) {
    if (!collapsed.empty()) collapsed += ' ';
    collapsed += piece;
  };
  for (std::size_t begin = 0; begin < pieces.size();) {
    const auto key = normalize_for_dedup(pieces[begin]);
    std::size_t end = begin + 1;
    while (end < pieces.size() && normalize_for_dedup(pieces[end]) == key) ++end;
    if (end - begin >= 3) {
      keep(pieces[begin]);
    } else {
      for (std::size_t i = begin; i < end; ++i) keep(pieces[i]);
    }
    begin = end;
  }
  return collapsed;
}

}  // namespace

std::string normalize_for_dedup(std::string_view text) {
  std::string normalized;
  bool pending_space = false;
  for (char32_t c : text::decode_utf8(text)) {
    if (letter_or_number(c)) {
      if (pending_space && !normalized.empty()) normalized += ' ';
      pending_space = false;
      text::append_utf8(normalized, c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c);
    } else if (text::is_white_space(c)) {
      pending_space = true;
    }
  }
  return normalized;
}

std::vector<whisper::Segment> dedupe_segments(const std::vector<whisper::Segment>& segments) {
  constexpr std::size_t recent_count = 4;
  constexpr int64_t near_ms = 6000;

  struct Kept {
    std::string key;
    int64_t start_ms;
  };
  std::vector<whisper::Segment> result;
  std::deque<Kept> recent;  // most recent first
  for (const auto& segment : segments) {
    auto collapsed = collapse_repeated_sentences(segment.text);
    auto key = normalize_for_dedup(collapsed);
    if (key.empty()) continue;
    if (!recent.empty() && recent.front().key == key) continue;
    bool near_repeat = false;
    for (const auto& kept : recent) {
      near_repeat = near_repeat || (kept.key == key && std::llabs(kept.start_ms - segment.start_ms) < near_ms);
    }
    if (near_repeat) continue;
    recent.push_front({key, segment.start_ms});
    if (recent.size() > recent_count) recent.pop_back();
    result.push_back({std::move(collapsed), segment.start_ms, segment.end_ms});
  }
  return result;
}

}  // namespace minutari::transcribe
