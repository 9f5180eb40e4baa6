#include "mcp/arguments.hpp"

#include "mcp/dates.hpp"
#include "mcp/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace minutari::mcp {

namespace {

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// The number as a 64-bit integer, compared exactly: a double would round 2^53 + 1 down into a range. None
// for anything else, and for whole numbers beyond 64 bits.
std::optional<int64_t> whole_number(const Received& value) {
  constexpr double two_to_63 = 9223372036854775808.0;
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  if (std::trunc(number) != number || number < -two_to_63 || number >= two_to_63) return std::nullopt;
  return static_cast<int64_t>(number);
}

}  // namespace

const Received* Arguments::find(std::string_view name) const {
  if (!arguments_.is_object()) return nullptr;
  const auto found = arguments_.find(name);
  if (found == arguments_.end() || found->is_null()) return nullptr;
  return &*found;
}

Checked<void> Arguments::only(const Json& properties) const {
  if (arguments_.is_null()) return {};
  if (!arguments_.is_object()) return std::unexpected("The arguments must be a JSON object.");
  for (const auto& [name, value] : arguments_.items()) {
    if (properties.contains(name)) continue;
    std::vector<std::string> known;
    for (const auto& [property, schema] : properties.items()) known.push_back(property);
    return std::unexpected(fmt::format("Unknown argument \"{}\". This tool takes: {}.", name, fmt::join(known, ", ")));
  }
  return {};
}

Checked<std::optional<std::string>> Arguments::text(std::string_view name, bool required, std::size_t max_length) const {
  const Received* value = find(name);
  if (value == nullptr) {
    if (required) return std::unexpected(fmt::format("The argument \"{}\" is required.", name));
    return std::nullopt;
  }
  if (!value->is_string()) return std::unexpected(fmt::format("The argument \"{}\" must be a string.", name));
  const auto& text = value->get_ref<const std::string&>();
  if (is_blank(text)) return std::unexpected(fmt::format("The argument \"{}\" must not be empty.", name));
  // The library's texts end at a NUL, so whatever followed one would be silently left out.
  if (text.find('\0') != std::string::npos) {
    return std::unexpected(fmt::format("The argument \"{}\" must not contain a NUL character (\\u0000).", name));
  }
  if (code_points(text) > max_length) {
    return std::unexpected(fmt::format("The argument \"{}\" is longer than {} characters.", name, max_length));
  }
  return text;
}

Checked<int64_t> Arguments::integer(std::string_view name, int64_t min, int64_t max, int64_t fallback) const {
  auto value = optional_integer(name, min, max);
  if (!value) return std::unexpected(std::move(value.error()));
  return value->value_or(fallback);
}

Checked<std::optional<int64_t>> Arguments::optional_integer(std::string_view name, int64_t min, int64_t max) const {
  const Received* value = find(name);
  if (value == nullptr) return std::nullopt;
  const auto number = whole_number(*value);
  if (!number || *number < min || *number > max) {
    return std::unexpected(fmt::format("The argument \"{}\" must be a whole number from {} to {}.", name, min, max));
  }
  return *number;
}

Checked<std::optional<double>> Arguments::seconds(std::string_view name) const {
  const Received* value = find(name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number() || !std::isfinite(value->get<double>()) || value->get<double>() < 0) {
    return std::unexpected(fmt::format("The argument \"{}\" must be a number of seconds, zero or more.", name));
  }
  return value->get<double>();
}

Checked<std::optional<int64_t>> Arguments::date(std::string_view name, bool end_of_day) const {
  const Received* value = find(name);
  if (value == nullptr) return std::nullopt;
  const auto parsed = value->is_string() ? dates::parse(value->get_ref<const std::string&>(), end_of_day) : std::nullopt;
  if (!parsed) {
    return std::unexpected(
        fmt::format("The argument \"{}\" must be a date such as \"2026-03-01\" or \"2026-03-01T14:30:00Z\".", name));
  }
  return parsed;
}

}  // namespace minutari::mcp
