#include "app/platform/video/VideoFile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>

namespace minutari::app {

namespace {

// Decoding forward is cheaper than a seek for a jump shorter than this.
constexpr double forwardDecodeLimitSecs = 2.0;

}  // namespace

std::expected<std::unique_ptr<VideoFile>, QString> VideoFile::open(const FilePath& path) {
  auto reader = FfmpegVideoReader::open(path);
  if (!reader) return std::unexpected(reader.error());
  if (!*reader) return std::unique_ptr<VideoFile>();
  return std::unique_ptr<VideoFile>(new VideoFile(std::move(*reader)));
}

VideoFile::VideoFile(std::unique_ptr<FfmpegVideoReader> reader)
    : reader_(std::move(reader)), timeBase_(av_q2d(reader_->stream().time_base)) {}

const VideoFile::Frame& VideoFile::frameAt(double secs) {
  const int64_t target = ptsAt(secs);
  const bool behind = !current_.image.isNull() && target < current_.pts;
  const bool farAhead = upcoming_ && target > upcoming_->pts + ptsAt(forwardDecodeLimitSecs);
  if (behind || farAhead) seekTo(target);
  if (current_.image.isNull() && !ended_) {
    if (auto first = decodeNext()) current_ = std::move(*first);
  }
  while (!ended_) {
    if (!upcoming_) upcoming_ = decodeNext();
    if (!upcoming_ || upcoming_->pts > target) break;
    current_ = std::move(*upcoming_);
    upcoming_.reset();
  }
  return current_;
}

int64_t VideoFile::ptsAt(double secs) const {
  constexpr double roundingSlack = 1e-6;
  return static_cast<int64_t>(std::floor(secs / timeBase_ + roundingSlack));
}

void VideoFile::seekTo(int64_t pts) {
  reader_->seekBackTo(pts);
  current_ = {};
  upcoming_.reset();
  ended_ = false;
}

std::optional<VideoFile::Frame> VideoFile::decodeNext() {
  const AVFrame* decoded = reader_->nextFrame();
  if (decoded != nullptr) {
    const int64_t pts = decoded->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : decoded->best_effort_timestamp;
    Frame frame{reader_->picture(*decoded, {decoded->width, decoded->height}, QImage::Format_RGB32), pts};
    if (!frame.image.isNull()) return frame;
  }
  ended_ = true;
  return std::nullopt;
}

}  // namespace minutari::app
