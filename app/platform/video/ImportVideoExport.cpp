#include "app/platform/video/ImportVideoExport.h"

#include "app/platform/video/MediaInput.h"
#include "app/platform/video/Mp4VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace minutari::app {

namespace {

int evenAtLeastTwo(double pixels) { return std::max(2, static_cast<int>(std::lround(pixels)) & ~1); }

// The H.264 MP4 of one export, fed the decoded pictures of the source.
class H264Mp4Output {
 public:
  bool open(const QString& path, const AVStream& source, const AVCodecContext& decoder) {
    const VideoTrackFormat h264{
        .encoderName = "libx264",
        .size = fittedVideoSize({decoder.width, decoder.height}),
        .timeBase = source.time_base,
        .frameRate = av_guess_frame_rate(nullptr, const_cast<AVStream*>(&source), nullptr),
        .encoderOptions = {{"preset", "veryfast"}},
        .displayMatrix = displayMatrixOf(source),
        .indexFirst = true,
        .scaling = SWS_BICUBIC,
    };
    auto file = Mp4VideoWriter::create(path, h264);
    if (!file) return false;
    file_ = std::move(*file);
    return true;
  }

  std::expected<void, QString> write(const AVFrame& frame, const QString& failure) {
    // The timeline starts at 0; a picture that does not advance the clock is nudged one tick on.
    int64_t time = frame.best_effort_timestamp == AV_NOPTS_VALUE ? lastTime_ + 1 : frame.best_effort_timestamp;
    if (firstTime_ == AV_NOPTS_VALUE) firstTime_ = time;
    time = std::max(time - firstTime_, lastTime_ + 1);
    lastTime_ = time;
    const Mp4VideoWriter::Picture picture{.planes = frame.data,
                                          .strides = frame.linesize,
                                          .size = {frame.width, frame.height},
                                          .pixelFormat = static_cast<AVPixelFormat>(frame.format)};
    if (!file_->write(picture, time)) return std::unexpected(failure);
    return {};
  }

  std::expected<void, QString> finish(const QString& failure) {
    if (!file_->finish()) return std::unexpected(failure);
    return {};
  }

 private:
  static QByteArray displayMatrixOf(const AVStream& source) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(&source, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr) return {};
    return QByteArray(reinterpret_cast<const char*>(matrix), static_cast<qsizetype>(size));
  }

  std::unique_ptr<Mp4VideoWriter> file_;
  int64_t firstTime_ = AV_NOPTS_VALUE;
  int64_t lastTime_ = -1;
};

}  // namespace

QSize fittedVideoSize(QSize source) {
  const double scale = std::min({1.0, double(maxImportVideoSize.width()) / source.width(),
                                 double(maxImportVideoSize.height()) / source.height()});
  return {evenAtLeastTwo(source.width() * scale), evenAtLeastTwo(source.height() * scale)};
}

std::expected<void, QString> exportVideoOnlyH264(const QString& sourcePath, int stream, const QString& mp4Path) {
  const QString failed = QStringLiteral("Video export failed.");
  auto input = MediaInput::open(sourcePath);
  if (!input) return std::unexpected(input.error());
  if (!(*input)->openDecoder(stream)) return std::unexpected(QStringLiteral("Could not build the video track."));
  H264Mp4Output output;
  if (!output.open(mp4Path, *(*input)->stream(stream), *(*input)->decoder())) {
    return std::unexpected(QStringLiteral("Could not create a video exporter."));
  }
  auto decoded = (*input)->decode([&](AVFrame& frame) { return output.write(frame, failed); }, failed);
  if (!decoded) return decoded;
  return output.finish(failed);
}

}  // namespace minutari::app
