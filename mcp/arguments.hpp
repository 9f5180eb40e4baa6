#pragma once

#include "mcp/json_rpc.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

// A tool's arguments as the client sent them, read one by one against the tool's input schema. Every
// failure is a sentence the assistant can act on.
namespace minutari::mcp {

template <class T>
using Checked = std::expected<T, std::string>;

class Arguments {
 public:
  explicit Arguments(const Received& arguments) : arguments_(arguments) {}

  // Refuses any argument that is not a property of the input schema's `properties`; missing arguments
  // count as an empty object.
  Checked<void> only(const Json& properties) const;

  // A string that is not blank, at most `max_length` characters; none when absent and not required.
  Checked<std::optional<std::string>> text(std::string_view name, bool required, std::size_t max_length = 1000) const;
  // An integer within [min, max]; `fallback` when absent.
  Checked<int64_t> integer(std::string_view name, int64_t min, int64_t max, int64_t fallback) const;
  // An integer within [min, max]; none when absent.
  Checked<std::optional<int64_t>> optional_integer(std::string_view name, int64_t min, int64_t max) const;
  // A number of seconds, at least zero; none when absent.
  Checked<std::optional<double>> seconds(std::string_view name) const;
  // A date ("2026-03-01", the whole local day) or a date and time ("2026-03-01T14:30:00", with "Z" or an
  // offset, else local time) as Unix seconds: the first second of it, or with `end_of_day` the last second
  // of a bare date.
  Checked<std::optional<int64_t>> date(std::string_view name, bool end_of_day) const;

 private:
  const Received* find(std::string_view name) const;

  const Received& arguments_;
};

}  // namespace minutari::mcp
