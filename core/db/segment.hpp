#pragma once

#include "core/db/text_span.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace minutari::db {

// One transcript segment as stored, fields in the order of the query columns (the bundle export writes them
// as JSON keys in this order).
struct SegmentRow {
  int64_t id = 0;
  std::string meeting_id;
  int64_t start_ms = 0;  // from the meeting's start
  int64_t end_ms = 0;
  std::optional<std::string> speaker;
  std::string text;

  bool operator==(const SegmentRow&) const = default;
};

// A segment to be written; the database assigns its id.
struct NewSegment {
  int64_t start_ms = 0;
  int64_t end_ms = 0;
  std::optional<std::string> speaker;
  std::string text;
};

// Where a full-text query matched in one segment's text, in text order.
struct SegmentMarks {
  int64_t segment_id = 0;
  std::vector<TextSpan> spans;

  bool operator==(const SegmentMarks&) const = default;
};

// One full-text hit. `snippet` is an excerpt of at most 12 tokens with each matched term between U+0002 and
// U+0003 and a cut end shown as "…".
struct SegmentSearchHit {
  std::string meeting_id;
  int64_t segment_id = 0;
  int64_t start_ms = 0;
  int64_t end_ms = 0;
  std::optional<std::string> speaker;
  std::string text;
  std::string snippet;
};

// One semantic hit; `score` is the dot product of the query vector and the stored one.
struct SemanticSearchHit {
  std::string meeting_id;
  int64_t segment_id = 0;
  int64_t start_ms = 0;
  int64_t end_ms = 0;
  std::optional<std::string> speaker;
  std::string text;
  float score = 0;
};

// A speaker label with the number of done meetings that use it.
struct SpeakerCount {
  std::string label;
  int64_t meetings = 0;

  bool operator==(const SpeakerCount&) const = default;
};

// A segment the semantic index has not embedded yet.
struct UnembeddedSegment {
  int64_t segment_id = 0;
  std::string text;

  bool operator==(const UnembeddedSegment&) const = default;
};

}  // namespace minutari::db
