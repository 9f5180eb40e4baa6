#pragma once

#include "app/support/FilePath.h"
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace minutari::app {

// How the one video track is encoded. Unset values leave the encoder's own defaults.
struct VideoTrackFormat {
  QByteArray encoderName;  // "libx264", "libx265", …
  QSize size;
  AVRational timeBase{1, 1000};
  AVRational frameRate{0, 1};
  std::optional<int64_t> bitRate;
  std::optional<int> keyframeInterval;
  std::optional<int> maxBFrames;
  // The encoder's private options, such as "preset".
  QList<std::pair<QByteArray, QByteArray>> encoderOptions;
  // The track's sample entry name (such as "hev1"); 0 for the muxer's choice.
  uint32_t codecTag = 0;
  // A display matrix stored with the track; empty for none.
  QByteArray displayMatrix;
  // The index at the start of the file, for playing while it downloads; costs a second pass at the end.
  bool indexFirst = false;
  // Written in self-contained fragments of at most a second, each on disk once complete, so that a file
  // whose writer was killed plays up to its last fragment.
  bool fragmented = false;
  // How pictures of another size are scaled (SWS_BILINEAR, SWS_BICUBIC, …).
  int scaling = 0;
};

// An MP4 file holding one video track, fed pictures of any size and pixel format with their times, which are
// scaled to the track's size and encoded. Not thread-safe; one thread at a time.
class Mp4VideoWriter {
 public:
  // Errors name the step that failed and FFmpeg's reason. After a write to the file fails, nothing more is
  // written and every later call returns that failure; a fragmented file is then cut back to its last whole
  // fragment, since a fragment cut short inside its header makes the whole file unreadable.
  static std::expected<std::unique_ptr<Mp4VideoWriter>, QString> create(const FilePath& path,
                                                                        const VideoTrackFormat& format);
  // Leaves an unfinished file as it is.
  ~Mp4VideoWriter();
  Mp4VideoWriter(const Mp4VideoWriter&) = delete;
  Mp4VideoWriter& operator=(const Mp4VideoWriter&) = delete;

  struct Picture {
    const uint8_t* const* planes;
    const int* strides;
    QSize size;
    AVPixelFormat pixelFormat;
  };
  // Encodes `picture` at `pts`, in the track's time base; times must rise.
  std::expected<void, QString> write(const Picture& picture, int64_t pts);
  // Drains the encoder and writes the file's index.
  std::expected<void, QString> finish();
  // Whether the file as it lies on disk plays a picture: finished with one, or fragmented with a whole fragment.
  bool playable() const;

 private:
  Mp4VideoWriter() = default;
  std::expected<void, QString> open(const FilePath& path, const VideoTrackFormat& format);
  std::expected<void, QString> drain(const AVFrame* frame);
  // Stops writing for good after `failure` and cuts a fragmented file back to its whole fragments.
  QString abandon(QString failure);
  void noteWholeEnd();

  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int scaling_ = 0;
  int frames_ = 0;
  QByteArray path_;
  bool fragmented_ = false;
  // Fragmented files only: where the header ends, and where the last fragment written whole ends. Each
  // fragment is flushed as it is written, so everything before `wholeEnd_` is on disk.
  int64_t headerEnd_ = 0;
  int64_t wholeEnd_ = 0;
  bool finished_ = false;
  std::optional<QString> failure_;
};

}  // namespace minutari::app
