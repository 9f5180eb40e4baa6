#include "core/summarize/reply.hpp"

#include "core/json_read.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <span>

namespace minutari::summarize::prompt {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize::reply";

using json = nlohmann::json;
using Pointer = json::json_pointer;

enum class Kind { string, array, number, any };

struct Field {
  std::string_view key;
  Kind kind;
};

bool is(const json& value, Kind kind) {
  switch (kind) {
    case Kind::string: return value.is_string();
    case Kind::array: return value.is_array();
    case Kind::number: return value.is_number();
    case Kind::any: return true;
  }
  return false;
}

// A record's values in the order of its fields: null where a value is absent or null, with where each is.
struct Record {
  std::vector<const json*> values;
  std::vector<Pointer> places;
};

// None when the value is not a readable record of those fields.
std::optional<Record> read_record(const json_read::Document& document, const json& value, const Pointer& at,
                                  std::span<const Field> fields) {
  Record record{.values = std::vector<const json*>(fields.size(), nullptr), .places = {}};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const json* found = nullptr;
    if (value.is_object()) {
      const std::string key(fields[i].key);
      record.places.push_back(at / key);
      if (document.repeats(record.places.back())) return std::nullopt;
      const auto entry = value.find(key);
      if (entry != value.end()) found = &*entry;
    } else if (value.is_array() && value.size() == fields.size()) {
      record.places.push_back(at / i);
      found = &value[i];
    } else {
      return std::nullopt;
    }
    if (found == nullptr || found->is_null()) continue;
    if (!is(*found, fields[i].kind)) return std::nullopt;
    record.values[i] = found;
  }
  return record;
}

// Reads each element of an array with `read_element`; a null element is skipped, an unreadable one makes the
// whole array unreadable. An absent array reads as empty.
template <class Element, class ReadElement>
std::optional<std::vector<Element>> read_elements(const json* array, const Pointer& at, ReadElement read_element) {
  std::vector<Element> elements;
  if (array == nullptr) return elements;
  for (std::size_t i = 0; i < array->size(); ++i) {
    const json& element = (*array)[i];
    if (element.is_null()) continue;
    auto read = read_element(element, at / i);
    if (!read) return std::nullopt;
    if (*read) elements.push_back(std::move(**read));
  }
  return elements;
}

// A string value trimmed; empty when absent.
std::string trimmed(const json* value) {
  return value == nullptr ? std::string() : text::trim_white_space(value->get_ref<const std::string&>());
}

bool is_any_of(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return text::equals_ascii_case_insensitive(text, word); });
}

// A string value trimmed, unless it is absent, not a string, empty or one of the words that mean "nobody".
std::optional<std::string> named(const json* value, std::initializer_list<std::string_view> nobody) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  std::string name = trimmed(value);
  if (name.empty() || is_any_of(name, nobody)) return std::nullopt;
  return name;
}

void cap_action_points(std::vector<ActionPoint>& points) {
  if (points.size() <= max_action_points) return;
  MINUTARI_LOG_WARN("reply holds {} action points; keeping the first {}", points.size(), max_action_points);
  points.resize(max_action_points);
}

constexpr Field summary_fields[] = {{"title", Kind::string}, {"summary", Kind::string}, {"action_points", Kind::array}};
constexpr Field action_point_fields[] = {{"text", Kind::string}, {"assignee", Kind::any}};
constexpr Field speakers_fields[] = {{"speakers", Kind::array}};
constexpr Field speaker_fields[] = {
    {"label", Kind::string}, {"name", Kind::string}, {"confidence", Kind::number}, {"evidence", Kind::string}};
constexpr Field categories_fields[] = {{"tags", Kind::array}, {"folder", Kind::any}};

// The whole reply when a reader takes it, else the text from its first "{" to its last "}".
template <class Reader>
auto extract(std::string_view reply, Reader read) -> decltype(read(reply)) {
  if (auto whole = read(reply)) return whole;
  const auto open = reply.find('{');
  const auto close = reply.rfind('}');
  if (open == std::string_view::npos || close == std::string_view::npos || open >= close) return std::nullopt;
  return read(reply.substr(open, close - open + 1));
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return text.starts_with(prefix); });
}

std::string_view after_first_colon(std::string_view line) { return line.substr(line.find(':') + 1); }

// "- [Bob] Send the deck", "• review", "* [none]: call vendor", "[ ] Review budget".
std::optional<ActionPoint> action_line(std::string_view line) {
  std::string_view rest = line;
  while (true) {
    if (rest.starts_with("-") || rest.starts_with("*") || rest.starts_with("[")) {
      rest.remove_prefix(1);
    } else if (rest.starts_with("\u2022")) {
      rest.remove_prefix(std::string_view("\u2022").size());
    } else {
      break;
    }
  }
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  while (rest.starts_with(']')) rest.remove_prefix(1);
  const std::string remainder = text::trim_white_space(rest);
  if (remainder.empty()) return std::nullopt;

  const auto close = remainder.find(']', 1);
  if (!remainder.starts_with('[') || close == std::string::npos) return ActionPoint{.text = remainder, .assignee = {}};
  std::optional<std::string> assignee = text::trim_white_space(std::string_view(remainder).substr(1, close - 1));
  if (assignee->empty() || is_any_of(*assignee, {"none", "unassigned"})) assignee.reset();
  std::string_view action = std::string_view(remainder).substr(close + 1);
  while (action.starts_with(':') || action.starts_with(' ')) action.remove_prefix(1);
  return ActionPoint{.text = std::string(action), .assignee = std::move(assignee)};
}

SummaryResult read_lines(std::string_view reply) {
  SummaryResult result;
  std::size_t start = 0;
  while (start < reply.size()) {
    const auto end = std::min(reply.find('\n', start), reply.size());
    std::string_view raw = reply.substr(start, end - start);
    start = end + 1;
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    const std::string line = text::trim_white_space(raw);
    if (line.empty()) continue;
    const std::string lower = text::to_lower(line);
    if (result.title.empty() && starts_with_any(lower, {"title:", "\"title\":"})) {
      result.title = sanitize_title(unescape_json_scalar(text::trim_white_space(after_first_colon(line))));
    } else if (result.summary.empty() && starts_with_any(lower, {"summary:", "\"summary\":"})) {
      result.summary = unescape_json_scalar(text::trim_white_space(after_first_colon(line)));
    } else if (starts_with_any(line, {"-", "\u2022", "* ", "[ ]"})) {
      if (auto point = action_line(line)) result.action_points.push_back(std::move(*point));
    }
  }
  cap_action_points(result.action_points);
  return result;
}

bool is_line_breaking_or_control(char32_t scalar) {
  const auto type = u_charType(static_cast<UChar32>(scalar));
  return type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool is_quote(char32_t scalar) {
  return scalar == U'"' || scalar == U'\'' || scalar == U'\u00AB' || scalar == U'\u00BB';
}

bool is_closing_punctuation(char32_t scalar) {
  return scalar == U',' || scalar == U'.' || scalar == U':' || scalar == U';';
}

std::u32string_view trimmed_scalars(std::u32string_view scalars) {
  while (!scalars.empty() && text::is_white_space(scalars.front())) scalars.remove_prefix(1);
  while (!scalars.empty() && text::is_white_space(scalars.back())) scalars.remove_suffix(1);
  return scalars;
}

}  // namespace

std::optional<SummaryResult> try_parse_json(std::string_view text) {
  const auto document = json_read::parse_document(text);
  if (!document) return std::nullopt;
  const auto record = read_record(*document, document->value, Pointer(), summary_fields);
  if (!record) return std::nullopt;
  const auto& [title, summary, action_points] = std::tie(record->values[0], record->values[1], record->values[2]);

  auto points = read_elements<ActionPoint>(action_points, record->places[2],
      [&](const json& element, const Pointer& at) -> std::optional<std::optional<ActionPoint>> {
        const auto point = read_record(*document, element, at, action_point_fields);
        if (!point) return std::nullopt;
        std::string point_text = trimmed(point->values[0]);
        if (point_text.empty()) return std::optional<ActionPoint>();
        return ActionPoint{.text = std::move(point_text), .assignee = named(point->values[1], {"null", "unassigned"})};
      });
  if (!points) return std::nullopt;
  cap_action_points(*points);
  return SummaryResult{.title = sanitize_title(title == nullptr ? "" : title->get_ref<const std::string&>()),
                       .summary = trimmed(summary),
                       .action_points = std::move(*points),
                       .source = {}};
}

std::optional<std::vector<ParsedSpeakerSuggestion>> try_parse_speakers(std::string_view text) {
  const auto document = json_read::parse_document(text);
  if (!document) return std::nullopt;
  const auto record = read_record(*document, document->value, Pointer(), speakers_fields);
  if (!record) return std::nullopt;
  return read_elements<ParsedSpeakerSuggestion>(record->values[0], record->places[0],
      [&](const json& element, const Pointer& at) -> std::optional<std::optional<ParsedSpeakerSuggestion>> {
        const auto speaker = read_record(*document, element, at, speaker_fields);
        if (!speaker) return std::nullopt;
        const auto& [label, name, confidence, evidence] =
            std::tie(speaker->values[0], speaker->values[1], speaker->values[2], speaker->values[3]);
        const double stated = confidence == nullptr ? 0.0 : confidence->get<double>();
        ParsedSpeakerSuggestion suggestion{.label = trimmed(label),
                                           .name = trimmed(name),
                                           .confidence = std::clamp(stated, 0.0, 1.0),
                                           .evidence = trimmed(evidence)};
        if (suggestion.label.empty() || suggestion.name.empty()) return std::optional<ParsedSpeakerSuggestion>();
        return suggestion;
      });
}

std::optional<ParsedCategories> try_parse_categories(std::string_view text) {
  const auto document = json_read::parse_document(text);
  if (!document) return std::nullopt;
  const auto record = read_record(*document, document->value, Pointer(), categories_fields);
  if (!record) return std::nullopt;
  auto tags = read_elements<std::string>(record->values[0], record->places[0],
      [](const json& element, const Pointer&) -> std::optional<std::optional<std::string>> {
        if (!element.is_string()) return std::nullopt;
        std::string tag = trimmed(&element);
        if (tag.empty()) return std::optional<std::string>();
        return tag;
      });
  if (!tags) return std::nullopt;
  return ParsedCategories{.tags = std::move(*tags), .folder = named(record->values[1], {"none", "null"})};
}

SummaryResult parse_response(std::string_view reply) {
  const std::string valid = text::valid_utf8(reply);
  if (auto read = extract(valid, try_parse_json)) return std::move(*read);
  return read_lines(valid);
}

std::vector<ParsedSpeakerSuggestion> parse_speaker_response(std::string_view reply) {
  return extract(text::valid_utf8(reply), try_parse_speakers).value_or(std::vector<ParsedSpeakerSuggestion>{});
}

ParsedCategories parse_categorize_response(std::string_view reply) {
  return extract(text::valid_utf8(reply), try_parse_categories).value_or(ParsedCategories{});
}

std::string sanitize_title(std::string_view title) {
  std::u32string scalars = text::decode_utf8(title);
  std::ranges::replace_if(scalars, is_line_breaking_or_control, U' ');
  std::u32string_view rest = trimmed_scalars(scalars);
  while (!rest.empty() && is_quote(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && is_quote(rest.back())) rest.remove_suffix(1);
  while (!rest.empty() && is_closing_punctuation(rest.back())) rest.remove_suffix(1);
  return text::cut_with_ellipsis(text::encode_utf8(trimmed_scalars(rest)), 80);
}

std::string unescape_json_scalar(std::string_view text) {
  std::string_view literal = text::trim_white_space_view(text);
  while (literal.ends_with(',')) literal.remove_suffix(1);
  if (const auto value = json_read::parse(text::trim_white_space_view(literal)); value && value->is_string()) {
    return text::trim_white_space(value->get_ref<const std::string&>());
  }
  std::string_view stripped = text;
  const auto is_stray = [](char c) { return c == ',' || c == '"'; };
  while (!stripped.empty() && is_stray(stripped.front())) stripped.remove_prefix(1);
  while (!stripped.empty() && is_stray(stripped.back())) stripped.remove_suffix(1);
  return text::trim_white_space(stripped);
}

}  // namespace minutari::summarize::prompt
