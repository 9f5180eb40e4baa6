#pragma once

#include "core/summarize/summarizer.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Turns a language model's reply into what the core stores. Replies come wrapped in code fences, with prose
// around the object, with keys missing, or as plain text, so reading never fails: an unreadable reply gives
// empty results, and a summary is rescued line by line. Every text that comes out is valid UTF-8.
namespace minutari::summarize::prompt {

struct ParsedSpeakerSuggestion {
  std::string label;
  std::string name;
  // 0..1
  double confidence = 0;
  std::string evidence;

  bool operator==(const ParsedSpeakerSuggestion&) const = default;
};

struct ParsedCategories {
  std::vector<std::string> tags;
  std::optional<std::string> folder;

  bool operator==(const ParsedCategories&) const = default;
};

// Action points beyond this many in one reply are dropped with a warning.
inline constexpr std::size_t max_action_points = 500;

// Title, summary and action points; the source is left empty for the back end to fill in.
SummaryResult parse_response(std::string_view reply);
std::vector<ParsedSpeakerSuggestion> parse_speaker_response(std::string_view reply);
ParsedCategories parse_categorize_response(std::string_view reply);

// The strict readers: none unless the whole text, apart from surrounding JSON white space, is one value of
// the record's shape (an object, or an array of its values in order). A known key given twice or holding a
// value of the wrong type makes the text unreadable; null counts as absent.
std::optional<SummaryResult> try_parse_json(std::string_view text);
std::optional<std::vector<ParsedSpeakerSuggestion>> try_parse_speakers(std::string_view text);
std::optional<ParsedCategories> try_parse_categories(std::string_view text);

// A title for one line: control characters become spaces, surrounding quotes and trailing punctuation go, and
// a title over 80 characters is cut to 80 followed by "…".
std::string sanitize_title(std::string_view title);
// The value of a JSON string literal, or else the text with its surrounding commas and double quotes removed.
std::string unescape_json_scalar(std::string_view text);

}  // namespace minutari::summarize::prompt
