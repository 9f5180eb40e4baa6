#include "core/log.hpp"

#include "core/log_filter.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace minutari::log {

std::atomic<Level> max_level{Level::off};

namespace {

struct Logger {
  Filter filter;
  bool colour;
};

// Set once under the once-guard, read-only afterwards.
std::atomic<const Logger*> installed{nullptr};
std::once_flag init_once;
std::mutex output_mutex;

constexpr std::string_view level_label(Level level) {
  switch (level) {
    case Level::error: return "ERROR";
    case Level::warn: return " WARN";
    case Level::info: return " INFO";
    case Level::debug: return "DEBUG";
    case Level::trace: return "TRACE";
    case Level::off: break;
  }
  return "  OFF";
}

constexpr std::string_view level_colour(Level level) {
  switch (level) {
    case Level::error: return "\x1b[31m";
    case Level::warn: return "\x1b[33m";
    case Level::info: return "\x1b[32m";
    case Level::debug: return "\x1b[34m";
    case Level::trace: return "\x1b[35m";
    case Level::off: break;
  }
  return "";
}

std::string utc_timestamp() {
  using namespace std::chrono;
  const auto now = floor<microseconds>(system_clock::now());
  const auto seconds = floor<std::chrono::seconds>(now);
  const std::time_t t = system_clock::to_time_t(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, (now - seconds).count());
}

std::string format_line(Level level, std::string_view target, std::string_view message, bool colour) {
  if (!colour) return fmt::format("{} {} {}: {}\n", utc_timestamp(), level_label(level), target, message);
  constexpr std::string_view dim = "\x1b[2m", reset = "\x1b[0m";
  return fmt::format("{}{}{} {}{}{} {}{}:{} {}\n", dim, utc_timestamp(), reset, level_colour(level),
                     level_label(level), reset, dim, target, reset, message);
}

void write_line(std::FILE* stream, const std::string& line) {
  std::lock_guard lock(output_mutex);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

void set_up() {
  const char* directives = std::getenv("MINUTARI_LOG");
  auto filter = directives == nullptr ? std::nullopt : Filter::parse(directives);
  if (!filter) filter = Filter::parse("info");
  const char* no_colour = std::getenv("NO_COLOR");
  // Escape codes only for a reader at a terminal: a log file or the journal would keep them as clutter.
  const bool colour = ::isatty(STDOUT_FILENO) == 1 && (no_colour == nullptr || *no_colour == '\0');
  // Never freed: detached threads may still log while the process exits.
  const auto* logger = new Logger{*filter, colour};
  installed.store(logger, std::memory_order_release);
  max_level.store(logger->filter.max_level(), std::memory_order_release);
}

}  // namespace

void init_logging() { std::call_once(init_once, set_up); }

bool enabled(Level level, std::string_view target) {
  if (level == Level::off || max_level.load(std::memory_order_acquire) < level) return false;
  return installed.load(std::memory_order_acquire)->filter.level_for(target) >= level;
}

void write(Level level, std::string_view target, std::string_view message) {
  write_line(stdout, format_line(level, target, message, installed.load(std::memory_order_acquire)->colour));
}

void report_unlost(Level level, std::string_view target, std::string_view message) {
  if (installed.load(std::memory_order_acquire) == nullptr) {
    write_line(stderr, format_line(level, target, message, false));
  } else if (enabled(level, target)) {
    write(level, target, message);
  }
}

void report_fatal(std::string_view target, std::string_view message) { report_unlost(Level::error, target, message); }

}  // namespace minutari::log
