#include "core/summarize/placeholder.hpp"

#include <algorithm>

namespace minutari::summarize {

bool is_placeholder_label(std::string_view label) {
  constexpr std::string_view prefix = "Speaker ";
  if (!label.starts_with(prefix) || label.size() == prefix.size()) return false;
  return std::ranges::all_of(label.substr(prefix.size()), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace minutari::summarize
