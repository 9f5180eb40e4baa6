// Drives the core logger from a fresh process, so each run sees the set-up for the first time.
// Arguments run in order: "init" sets up logging, "emit" writes one line per level from three targets,
// "fatal" reports a fatal error.
#include "core/log.hpp"

#include <string_view>

namespace top {
constexpr std::string_view log_target = "minutari_core";
}
namespace db {
constexpr std::string_view log_target = "minutari_core::db";
}
namespace other {
constexpr std::string_view log_target = "other_library";
}

namespace {

#define EMIT_ALL(ns)                                                     \
  do {                                                                   \
    using ns::log_target;                                                \
    MINUTARI_LOG_ERROR("error from {}", log_target);                     \
    MINUTARI_LOG_WARN("warn from {}", log_target);                       \
    MINUTARI_LOG_INFO("info from {}", log_target);                       \
    MINUTARI_LOG_DEBUG("debug from {}", log_target);                     \
    MINUTARI_LOG_TRACE("trace from {}", log_target);                     \
  } while (false)

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view command = argv[i];
    if (command == "init") {
      minutari::log::init_logging();
    } else if (command == "emit") {
      EMIT_ALL(top);
      EMIT_ALL(db);
      EMIT_ALL(other);
    } else if (command == "fatal") {
      minutari::log::report_fatal("minutari_core::db", "database unusable");
    } else {
      return 2;
    }
  }
  return 0;
}
