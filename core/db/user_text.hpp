#pragma once

#include "core/error.hpp"
#include "core/text.hpp"

#include <string>
#include <string_view>

namespace minutari::db {

// A name or text the user gives a new row: trimmed of white space, refused with `empty_message` (a plain
// error, no context) when nothing is left.
inline Result<std::string> required_text(std::string_view text, std::string_view empty_message) {
  std::string trimmed = text::trim_white_space(text);
  if (trimmed.empty()) return fail(std::string(empty_message));
  return trimmed;
}

}  // namespace minutari::db
