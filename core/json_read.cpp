#include "core/json_read.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace minutari::json_read {
namespace {

using json = nlohmann::json;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code unit of a "\uXXXX" escape starting at `at`, or -1 when there is none.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  const std::string_view digits = text.substr(at + 2, 4);
  if (!std::ranges::all_of(digits, is_hex)) return -1;
  return std::strtol(std::string(digits).c_str(), nullptr, 16);
}

bool is_high_surrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Copies a string literal starting at its opening quote, replacing escaped lone surrogates; returns where it
// ended (past the closing quote, or the end of the text when it is not closed).
std::size_t copy_string(std::string_view text, std::size_t at, std::string& out) {
  out += text[at++];
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      out += c;
      return at + 1;
    }
    if (c != '\\' || at + 1 >= text.size()) {
      out += c;
      ++at;
      continue;
    }
    const long unit = escaped_unit(text, at);
    if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(text, at + 6))) {
      out.append(text.substr(at, 12));
      at += 12;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      out += "\\ufffd";
      at += 6;
    } else {
      out.append(text.substr(at, 2));
      at += 2;
    }
  }
  return at;
}

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Copies a number token, saturating one that overflows a double; returns where it ended.
std::size_t copy_number(std::string_view text, std::size_t at, std::string& out) {
  std::size_t end = at;
  bool has_exponent = false;
  while (end < text.size() && is_number_char(text[end])) {
    has_exponent = has_exponent || text[end] == 'e' || text[end] == 'E';
    ++end;
  }
  const std::string_view token = text.substr(at, end - at);
  // Without an exponent only a number of over 300 digits can overflow.
  if ((has_exponent || token.size() > 300) && std::isinf(std::strtod(std::string(token).c_str(), nullptr))) {
    out += token.front() == '-' ? "-1.7976931348623157e308" : "1.7976931348623157e308";
  } else {
    out += token;
  }
  return end;
}

std::string repaired(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = copy_string(text, at, out);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      at = copy_number(text, at, out);
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

// Builds the value in one pass, stopping at nesting beyond the cap and noting repeated keys.
class Builder final : public nlohmann::json_sax<json> {
 public:
  Document document;
  std::string error;

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t& written) override {
    if (written.find_first_of(".eE") == string_t::npos) document.integers_beyond_64_bits.push_back(next_pointer());
    return add(value);
  }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t& value) override { return add(json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    auto& object = *open_.back().value;
    if (object.contains(name)) document.repeated_keys.push_back(open_.back().pointer / name);
    key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error = ex.what();
    return false;
  }

 private:
  struct Open {
    json* value;
    json::json_pointer pointer;
  };

  // Places a value where the parser is: the root, the next array element or the current key's value.
  json* place(json value) {
    if (open_.empty()) {
      document.value = std::move(value);
      return &document.value;
    }
    json* parent = open_.back().value;
    if (parent->is_array()) {
      parent->push_back(std::move(value));
      return &parent->back();
    }
    json& slot = (*parent)[key_];
    slot = std::move(value);
    return &slot;
  }

  bool add(json value) {
    place(std::move(value));
    return true;
  }

  // Where the next value goes.
  json::json_pointer next_pointer() const {
    if (open_.empty()) return json::json_pointer();
    const auto& [parent, parent_pointer] = open_.back();
    return parent->is_array() ? parent_pointer / parent->size() : parent_pointer / key_;
  }

  bool open(json container) {
    if (open_.size() >= max_depth) {
      error = "JSON nested deeper than " + std::to_string(max_depth) + " levels";
      return false;
    }
    json::json_pointer pointer = next_pointer();
    json* value = place(std::move(container));
    open_.push_back({value, std::move(pointer)});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Open> open_;
  std::string key_;
};

}  // namespace

bool Document::repeats(const json::json_pointer& key) const {
  return std::find(repeated_keys.begin(), repeated_keys.end(), key) != repeated_keys.end();
}

bool Document::is_integer_beyond_64_bits(const json::json_pointer& number) const {
  return std::find(integers_beyond_64_bits.begin(), integers_beyond_64_bits.end(), number) !=
         integers_beyond_64_bits.end();
}

Result<Document> parse_document(std::string_view text) {
  // nlohmann takes a NUL byte for the end of the input, so whatever follows one would go unread.
  if (text.find('\0') != std::string_view::npos) return fail("NUL byte in the text");
  Builder builder;
  if (!json::sax_parse(repaired(text), &builder)) return fail(builder.error);
  return std::move(builder.document);
}

Result<json> parse(std::string_view text) {
  auto document = parse_document(text);
  if (!document) return std::unexpected(std::move(document.error()));
  return std::move(document->value);
}

}  // namespace minutari::json_read
