#pragma once

#include "core/log.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::log {

// A parsed MINUTARI_LOG value. The most specific directive whose target is the event's target or one of
// its parent modules decides; a bare level is the least specific; no matching directive means off.
class Filter {
 public:
  struct Directive {
    std::string target;  // empty: every target
    Level level;
  };

  // Absent when the text does not parse (the caller falls back to "info").
  static std::optional<Filter> parse(std::string_view text);

  Level level_for(std::string_view target) const;
  Level max_level() const;

 private:
  std::vector<Directive> directives_;
};

}  // namespace minutari::log
