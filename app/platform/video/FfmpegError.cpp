#include "app/platform/video/FfmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

#include <array>

namespace minutari::app {

QString ffmpegFailure(const QString& what, int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return QStringLiteral("%1: %2").arg(what, QString::fromUtf8(text.data()));
}

}  // namespace minutari::app
