#include "core/log_filter.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace minutari::log {
namespace {

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<Level> parse_level(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Level>, 6> names{{
      {"off", Level::off}, {"error", Level::error}, {"warn", Level::warn},
      {"info", Level::info}, {"debug", Level::debug}, {"trace", Level::trace},
  }};
  std::string lower(name);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [text, level] : names) {
    if (lower == text) return level;
  }
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '5') return static_cast<Level>(lower[0] - '0');
  return std::nullopt;
}

// Module paths: identifiers joined by "::".
bool is_target(std::string_view s) {
  if (s.empty() || s.front() == ':' || s.back() == ':') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (std::isalnum(c) || c == '_') continue;
    if (c == ':' && i + 1 < s.size() && s[i + 1] == ':' && (i + 2 >= s.size() || s[i + 2] != ':')) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

bool covers(std::string_view directive_target, std::string_view target) {
  if (directive_target.empty()) return true;
  if (!target.starts_with(directive_target)) return false;
  return target.size() == directive_target.size() || target.substr(directive_target.size()).starts_with("::");
}

}  // namespace

std::optional<Filter> Filter::parse(std::string_view text) {
  Filter filter;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const auto piece = trim_ascii(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    if (piece.empty()) continue;

    const auto equals = piece.find('=');
    if (equals == std::string_view::npos) {
      if (auto level = parse_level(piece)) {
        filter.directives_.push_back({"", *level});
      } else if (is_target(piece)) {
        filter.directives_.push_back({std::string(piece), Level::trace});
      } else {
        return std::nullopt;
      }
      continue;
    }
    const auto target = trim_ascii(piece.substr(0, equals));
    const auto level = parse_level(trim_ascii(piece.substr(equals + 1)));
    if (!is_target(target) || !level) return std::nullopt;
    filter.directives_.push_back({std::string(target), *level});
  }
  if (filter.directives_.empty()) return std::nullopt;
  return filter;
}

Level Filter::level_for(std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& directive : directives_) {
    if (!covers(directive.target, target)) continue;
    // Later directives of equal specificity replace earlier ones.
    if (best == nullptr || directive.target.size() >= best->target.size()) best = &directive;
  }
  return best == nullptr ? Level::off : best->level;
}

Level Filter::max_level() const {
  Level most = Level::off;
  for (const auto& directive : directives_) most = std::max(most, directive.level);
  return most;
}

}  // namespace minutari::log
