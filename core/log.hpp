#pragma once

#include <fmt/format.h>

#include <atomic>
#include <cstdint>
#include <string_view>

// The core's one logger. Nothing is written until `init_logging` has run: events before that are dropped at
// their call site without being formatted. The filter comes from MINUTARI_LOG ("info" when unset or
// unparsable): a level for every target, or "target=level" for a module and the modules below it, comma
// separated. Each module names its target in a `log_target` constant that the LOG_* macros pick up:
//
//   namespace minutari::db { constexpr std::string_view log_target = "minutari_core::db"; }
//   MINUTARI_LOG_INFO("opened {}", path);
namespace minutari::log {

enum class Level : uint8_t { off = 0, error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

// Most verbose level any directive enables; `off` until set-up, so a disabled event costs one load.
extern std::atomic<Level> max_level;

// The once-only set-up (the LOG_INIT guard); later calls return at once.
void init_logging();

// Whether the filter lets `level` through for `target`.
bool enabled(Level level, std::string_view target);

// Writes one whole line to standard output. Callers have checked `enabled`.
void write(Level level, std::string_view target, std::string_view message);

// For an event the user must learn of even before set-up (a failure that leaves the core unusable, a
// settings file the core could not read): logged at `level` once set up, and written to standard error
// before that, so it is never lost.
void report_unlost(Level level, std::string_view target, std::string_view message);
// `report_unlost` at error level, for a failure that leaves the core unusable.
void report_fatal(std::string_view target, std::string_view message);

// Caches the filter's answer for one call site; valid because the filter never changes after set-up.
class CallSite {
 public:
  CallSite(Level level, std::string_view target) : level_(level), target_(target) {}
  bool enabled() {
    auto cached = state_.load(std::memory_order_relaxed);
    if (cached == unknown) {
      cached = log::enabled(level_, target_) ? on : off;
      state_.store(cached, std::memory_order_relaxed);
    }
    return cached == on;
  }

 private:
  static constexpr uint8_t unknown = 0, on = 1, off = 2;
  Level level_;
  std::string_view target_;
  std::atomic<uint8_t> state_{unknown};
};

}  // namespace minutari::log

#define MINUTARI_LOG_AT(level_, ...)                                                             \
  do {                                                                                           \
    if (::minutari::log::max_level.load(std::memory_order_relaxed) >= (level_)) {                \
      static ::minutari::log::CallSite minutari_log_site_((level_), log_target);                 \
      if (minutari_log_site_.enabled())                                                          \
        ::minutari::log::write((level_), log_target, ::fmt::format(__VA_ARGS__));                \
    }                                                                                            \
  } while (false)

#define MINUTARI_LOG_ERROR(...) MINUTARI_LOG_AT(::minutari::log::Level::error, __VA_ARGS__)
#define MINUTARI_LOG_WARN(...) MINUTARI_LOG_AT(::minutari::log::Level::warn, __VA_ARGS__)
#define MINUTARI_LOG_INFO(...) MINUTARI_LOG_AT(::minutari::log::Level::info, __VA_ARGS__)
#define MINUTARI_LOG_DEBUG(...) MINUTARI_LOG_AT(::minutari::log::Level::debug, __VA_ARGS__)
#define MINUTARI_LOG_TRACE(...) MINUTARI_LOG_AT(::minutari::log::Level::trace, __VA_ARGS__)
