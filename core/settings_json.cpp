#include "core/settings_json.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <type_traits>
#include <variant>

namespace minutari::settings {
namespace {

using nlohmann::json;

// The one list of the file's keys, in the order the file stores them.
template <class Record, class Visit>
void for_each_field(Record& s, Visit&& visit) {
  visit("summary_backend", s.summary_backend);
  visit("anthropic_model", s.anthropic_model);
  visit("openai_model", s.openai_model);
  visit("whisper_model", s.whisper_model);
  visit("transcription_backend", s.transcription_backend);
  visit("openai_transcribe_model", s.openai_transcribe_model);
  visit("diarization_backend", s.diarization_backend);
  visit("qwen_model", s.qwen_model);
  visit("onboarding_complete", s.onboarding_complete);
  visit("record_window", s.record_window);
  visit("local_server_url", s.local_server_url);
  visit("local_server_model", s.local_server_model);
  visit("diarization_model", s.diarization_model);
  visit("summary_prompt", s.summary_prompt);
  visit("speaker_id_prompt", s.speaker_id_prompt);
  visit("category_prompt", s.category_prompt);
  visit("semantic_search_enabled", s.semantic_search_enabled);
  visit("playback_cache_limit_bytes", s.playback_cache_limit_bytes);
}

bool is_field(std::string_view key) {
  bool found = false;
  Settings probe;
  for_each_field(probe, [&](std::string_view name, auto&) { found = found || name == key; });
  return found;
}

// A key or name from the file, fit for an error message (quoted, control characters escaped).
std::string as_json_string(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

template <Choice C>
std::optional<C> choice_named(std::string_view name) {
  if constexpr (std::is_same_v<C, WhisperModel>) {
    // An older name of the same model file.
    if (name == "large-q8") return WhisperModel::large_f16;
  }
  const auto& names = ChoiceNames<C>::names;
  for (std::size_t code = 0; code < names.size(); ++code) {
    if (names[code] == name) return static_cast<C>(code);
  }
  return std::nullopt;
}

// A value of the top-level object as far as the fields care: a number keeps its value only when it is a
// whole number that is not negative, the only kind a field takes.
struct Number {
  std::optional<uint64_t> whole;
};
using Scalar = std::variant<std::nullptr_t, bool, Number, std::string>;

std::string_view kind_of(const Scalar& value) {
  static constexpr std::string_view kinds[] = {"null", "a boolean", "a number", "a string"};
  return kinds[value.index()];
}

Status assign(std::string& field, Scalar&& value) {
  auto* text = std::get_if<std::string>(&value);
  if (text == nullptr) return fail("expected a string, found " + std::string(kind_of(value)));
  field = std::move(*text);
  return {};
}

Status assign(bool& field, Scalar&& value) {
  const auto* flag = std::get_if<bool>(&value);
  if (flag == nullptr) return fail("expected true or false, found " + std::string(kind_of(value)));
  field = *flag;
  return {};
}

Status assign(uint64_t& field, Scalar&& value) {
  const auto* number = std::get_if<Number>(&value);
  if (number == nullptr) return fail("expected a number, found " + std::string(kind_of(value)));
  if (!number->whole) return fail("expected a whole number of at least 0");
  field = *number->whole;
  return {};
}

template <Choice C>
Status assign(C& field, Scalar&& value) {
  const auto* name = std::get_if<std::string>(&value);
  if (name == nullptr) return fail("expected a string, found " + std::string(kind_of(value)));
  const auto choice = choice_named<C>(*name);
  if (!choice) return fail("unknown name " + as_json_string(*name));
  field = *choice;
  return {};
}

// Builds the record while nlohmann's parser walks the text, without keeping a document: values of skipped keys
// are only counted through, however deep they nest.
class Reader {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  bool null() { return scalar(nullptr); }
  bool boolean(bool value) { return scalar(value); }
  bool number_integer(number_integer_t value) {
    return scalar(Number{value < 0 ? std::nullopt : std::optional(static_cast<uint64_t>(value))});
  }
  bool number_unsigned(number_unsigned_t value) { return scalar(Number{value}); }
  bool number_float(number_float_t, const string_t&) { return scalar(Number{}); }
  bool string(string_t& value) { return scalar(std::move(value)); }
  bool binary(binary_t&) { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) { return open("an object"); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open("an array"); }
  bool end_array() { return close(); }

  bool key(string_t& name) {
    if (depth_ != 1) return true;
    if (!keys_seen_.insert(name).second) return refuse("duplicate key " + as_json_string(name));
    key_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    return refuse(error.what());
  }

  Settings& settings() { return settings_; }
  const std::string& error() const { return error_; }

 private:
  bool open(std::string_view kind) {
    if (depth_ == 0 && kind != "an object") return refuse("expected an object, found " + std::string(kind));
    if (depth_ == 1 && is_field(key_)) return refuse(key_ + ": expected a plain value, found " + std::string(kind));
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  bool scalar(Scalar&& value) {
    if (depth_ == 0) return refuse("expected an object, found " + std::string(kind_of(value)));
    if (depth_ > 1) return true;
    Status assigned;
    for_each_field(settings_, [&](std::string_view name, auto& field) {
      if (name == key_) assigned = assign(field, std::move(value));
    });
    if (!assigned) return refuse(key_ + ": " + assigned.error().text());
    return true;
  }

  bool refuse(std::string error) {
    error_ = std::move(error);
    return false;
  }

  Settings settings_;
  std::size_t depth_ = 0;
  std::string key_;
  std::set<std::string, std::less<>> keys_seen_;
  std::string error_;
};

using nlohmann::ordered_json;

ordered_json json_value(const std::string& text) { return text; }
ordered_json json_value(bool flag) { return flag; }
ordered_json json_value(uint64_t number) { return number; }
template <Choice C>
ordered_json json_value(C choice) {
  return std::string(name_of(choice));
}

}  // namespace

Result<Settings> from_json_text(std::string_view text) {
  // nlohmann skips a byte-order mark; JSON text has none.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("byte-order mark before the value");
  // nlohmann takes a NUL byte for the end of the input, so whatever follows one would go unread.
  if (text.find('\0') != std::string_view::npos) return fail("NUL byte in the text");
  Reader reader;
  if (!json::sax_parse(text, &reader, json::input_format_t::json, /*strict=*/true)) return fail(reader.error());
  return std::move(reader.settings());
}

Result<std::string> to_json_text(const Settings& settings) {
  auto object = ordered_json::object();
  for_each_field(settings, [&](std::string_view name, const auto& field) {
    object[std::string(name)] = json_value(field);
  });
  try {
    return object.dump(2, ' ', false, ordered_json::error_handler_t::strict);
  } catch (const ordered_json::exception& error) {
    return fail(error.what());
  }
}

}  // namespace minutari::settings
