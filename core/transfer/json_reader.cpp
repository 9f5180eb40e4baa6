#include "core/transfer/json_reader.hpp"

#include "core/text.hpp"

#include <charconv>
#include <vector>

namespace minutari::transfer::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_well_formed_utf8(std::string_view bytes) { return text::valid_utf8(bytes) == bytes; }

}  // namespace

Error Reader::refusal(std::string_view what) const {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < position_; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return Error(std::string(what) + " at line " + std::to_string(line) + " column " +
               std::to_string(position_ - line_start));
}

Error Reader::refusal_of_next(std::string_view what) {
  skip_white_space();
  if (position_ < text_.size()) ++position_;
  return refusal(what);
}

void Reader::skip_white_space() {
  while (position_ < text_.size()) {
    const char c = text_[position_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++position_;
  }
}

std::optional<char> Reader::peek() {
  skip_white_space();
  if (position_ == text_.size()) return std::nullopt;
  return text_[position_];
}

bool Reader::take(char token) {
  if (peek() != token) return false;
  ++position_;
  return true;
}

Status Reader::expect(char token) {
  if (take(token)) return {};
  if (!peek()) return std::unexpected(refusal("EOF while parsing a value"));
  return std::unexpected(refusal_of_next(std::string("expected `") + token + "`"));
}

Result<std::string> Reader::string() {
  const auto next = peek();
  if (next != '"') {
    if (!next) return std::unexpected(refusal("EOF while parsing a value"));
    return std::unexpected(refusal("expected a string"));
  }
  return read_string_token(true);
}

// Reads the string that starts at the current quotation mark; `keep` false only checks it.
Result<std::string> Reader::read_string_token(bool keep) {
  ++position_;
  std::string value;
  std::size_t run_start = position_;
  const auto flush_run = [&]() -> Status {
    const std::string_view run = text_.substr(run_start, position_ - run_start);
    if (!is_well_formed_utf8(run)) return std::unexpected(refusal("invalid unicode code point"));
    if (keep) value.append(run);
    return {};
  };
  for (;;) {
    if (position_ == text_.size()) return std::unexpected(refusal("EOF while parsing a string"));
    const char c = text_[position_];
    if (c == '"') {
      if (auto flushed = flush_run(); !flushed) return std::unexpected(std::move(flushed.error()));
      ++position_;
      return value;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      ++position_;
      return std::unexpected(refusal("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (c != '\\') {
      ++position_;
      continue;
    }
    if (auto flushed = flush_run(); !flushed) return std::unexpected(std::move(flushed.error()));
    ++position_;
    if (position_ == text_.size()) return std::unexpected(refusal("EOF while parsing a string"));
    const char escape = text_[position_++];
    switch (escape) {
      case '"': value += '"'; break;
      case '\\': value += '\\'; break;
      case '/': value += '/'; break;
      case 'b': value += '\b'; break;
      case 'f': value += '\f'; break;
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case 'u': {
        const auto hex4 = [&]() -> Result<char32_t> {
          if (position_ + 4 > text_.size()) {
            position_ = text_.size();
            return std::unexpected(refusal("EOF while parsing a string"));
          }
          char32_t unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = hex_value(text_[position_++]);
            if (digit < 0) return std::unexpected(refusal("invalid escape"));
            unit = unit * 16 + static_cast<char32_t>(digit);
          }
          return unit;
        };
        auto unit = hex4();
        if (!unit) return std::unexpected(std::move(unit.error()));
        char32_t scalar = *unit;
        if (scalar >= 0xDC00 && scalar <= 0xDFFF)
          return std::unexpected(refusal("lone trailing surrogate in hex escape"));
        if (scalar >= 0xD800 && scalar <= 0xDBFF) {
          if (text_.substr(position_, 2) != "\\u")
            return std::unexpected(refusal("lone leading surrogate in hex escape"));
          position_ += 2;
          auto low = hex4();
          if (!low) return std::unexpected(std::move(low.error()));
          if (*low < 0xDC00 || *low > 0xDFFF) return std::unexpected(refusal("lone leading surrogate in hex escape"));
          scalar = 0x10000 + ((scalar - 0xD800) << 10) + (*low - 0xDC00);
        }
        if (keep) text::append_utf8(value, scalar);
        break;
      }
      default:
        return std::unexpected(refusal("invalid escape"));
    }
    run_start = position_;
  }
}

Result<Number> Reader::number() {
  const auto next = peek();
  if (!next) return std::unexpected(refusal("EOF while parsing a value"));
  const std::size_t start = position_;
  bool floating = false;
  if (text_[position_] == '-') ++position_;
  const auto digits = [&] {
    const std::size_t from = position_;
    while (position_ < text_.size() && is_digit(text_[position_])) ++position_;
    return position_ - from;
  };
  const std::size_t int_start = position_;
  if (digits() == 0) return std::unexpected(refusal(position_ == start ? "expected value" : "invalid number"));
  if (text_[int_start] == '0' && position_ - int_start > 1) return std::unexpected(refusal("invalid number"));
  if (position_ < text_.size() && text_[position_] == '.') {
    ++position_;
    floating = true;
    if (digits() == 0) return std::unexpected(refusal("invalid number"));
  }
  if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
    ++position_;
    floating = true;
    if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-')) ++position_;
    if (digits() == 0) return std::unexpected(refusal("invalid number"));
  }
  Number number;
  number.text = text_.substr(start, position_ - start);
  number.kind = Number::Kind::floating;
  if (floating) return number;
  const char* first = number.text.data();
  const char* last = first + number.text.size();
  if (number.text.front() == '-') {
    if (std::from_chars(first, last, number.signed_value).ec == std::errc()) number.kind = Number::Kind::signed_integer;
  } else if (std::from_chars(first, last, number.unsigned_value).ec == std::errc()) {
    number.kind = Number::Kind::unsigned_integer;
  }
  return number;
}

Status Reader::read_literal(std::string_view literal) {
  if (text_.substr(position_, literal.size()) != literal) {
    while (position_ < text_.size() && literal.find(text_[position_]) != std::string_view::npos) ++position_;
    return std::unexpected(refusal(position_ == text_.size() ? "EOF while parsing a value" : "expected ident"));
  }
  position_ += literal.size();
  return {};
}

Result<bool> Reader::boolean() {
  const auto next = peek();
  if (next == 't') {
    if (auto read = read_literal("true"); !read) return std::unexpected(std::move(read.error()));
    return true;
  }
  if (next == 'f') {
    if (auto read = read_literal("false"); !read) return std::unexpected(std::move(read.error()));
    return false;
  }
  return std::unexpected(refusal("expected a boolean"));
}

Result<bool> Reader::take_null() {
  if (peek() != 'n') return false;
  if (auto read = read_literal("null"); !read) return std::unexpected(std::move(read.error()));
  return true;
}

Status Reader::skip_scalar() {
  const auto next = peek();
  if (!next) return std::unexpected(refusal("EOF while parsing a value"));
  switch (*next) {
    case '"': {
      auto read = read_string_token(false);
      if (!read) return std::unexpected(std::move(read.error()));
      return {};
    }
    case 't': return read_literal("true");
    case 'f': return read_literal("false");
    case 'n': return read_literal("null");
    default: {
      auto read = number();
      if (!read) return std::unexpected(std::move(read.error()));
      return {};
    }
  }
}

Status Reader::skip_value() {
  // One character per open container, so nesting costs a byte each and no recursion.
  std::vector<char> open;
  const auto member_key = [&]() -> Status {
    if (peek() != '"') {
      if (!peek()) return std::unexpected(refusal("EOF while parsing an object"));
      return std::unexpected(refusal_of_next("key must be a string"));
    }
    if (auto key = read_string_token(false); !key) return std::unexpected(std::move(key.error()));
    return expect(':');
  };
  for (;;) {
    // A value starts here.
    const auto next = peek();
    if (next == '{' || next == '[') {
      ++position_;
      const char closer = *next == '{' ? '}' : ']';
      if (!take(closer)) {
        open.push_back(*next);
        if (*next == '{') {
          if (auto key = member_key(); !key) return key;
        }
        continue;
      }
    } else if (auto scalar = skip_scalar(); !scalar) {
      return scalar;
    }
    // A value ended: close what is complete, then find where the next value starts.
    for (;;) {
      if (open.empty()) return {};
      const bool in_object = open.back() == '{';
      const char closer = in_object ? '}' : ']';
      if (take(closer)) {
        open.pop_back();
        continue;
      }
      if (!take(',')) {
        if (!peek())
          return std::unexpected(refusal(in_object ? "EOF while parsing an object" : "EOF while parsing a list"));
        return std::unexpected(refusal_of_next(in_object ? "expected `,` or `}`" : "expected `,` or `]`"));
      }
      if (peek() == closer) return std::unexpected(refusal_of_next("trailing comma"));
      if (in_object) {
        if (auto key = member_key(); !key) return key;
      }
      break;
    }
  }
}

Status Reader::end() {
  if (peek()) return std::unexpected(refusal_of_next("trailing characters"));
  return {};
}

Result<std::string> Reader::describe_next_value() {
  const auto next = peek();
  if (!next) return std::unexpected(refusal("EOF while parsing a value"));
  switch (*next) {
    case '{':
      if (auto skipped = skip_value(); !skipped) return std::unexpected(std::move(skipped.error()));
      return std::string("map");
    case '[':
      if (auto skipped = skip_value(); !skipped) return std::unexpected(std::move(skipped.error()));
      return std::string("sequence");
    case '"': {
      auto text = read_string_token(true);
      if (!text) return std::unexpected(std::move(text.error()));
      return "string \"" + *text + "\"";
    }
    case 't':
    case 'f': {
      auto flag = boolean();
      if (!flag) return std::unexpected(std::move(flag.error()));
      return std::string(*flag ? "boolean `true`" : "boolean `false`");
    }
    case 'n': {
      auto null = take_null();
      if (!null) return std::unexpected(std::move(null.error()));
      return std::string("null");
    }
    default: {
      auto read = number();
      if (!read) return std::unexpected(std::move(read.error()));
      return std::string(read->kind == Number::Kind::floating ? "floating point `" : "integer `") +
             std::string(read->text) + "`";
    }
  }
}

}  // namespace minutari::transfer::json
