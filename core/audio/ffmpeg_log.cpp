#include "core/audio/ffmpeg_log.hpp"

#include "core/log.hpp"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <string_view>

namespace minutari::audio {
namespace {

constexpr std::string_view log_target = "minutari_core::audio::ffmpeg";

log::Level core_level(int ffmpeg_level) {
  if (ffmpeg_level <= AV_LOG_ERROR) return log::Level::error;
  if (ffmpeg_level <= AV_LOG_WARNING) return log::Level::warn;
  if (ffmpeg_level <= AV_LOG_INFO) return log::Level::debug;
  return log::Level::trace;
}

void forward(void* context, int ffmpeg_level, const char* format, va_list args) {
  const auto level = core_level(ffmpeg_level);
  if (log::max_level.load(std::memory_order_relaxed) < level || !log::enabled(level, log_target)) return;
  char line[1024];
  int print_prefix = 1;
  av_log_format_line2(context, ffmpeg_level, format, args, line, sizeof line, &print_prefix);
  std::string_view text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (!text.empty()) log::write(level, log_target, text);
}

}  // namespace

void route_ffmpeg_log() {
  static std::once_flag routed;
  std::call_once(routed, [] { av_log_set_callback(forward); });
}

}  // namespace minutari::audio
