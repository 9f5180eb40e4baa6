#include "app/player/WavTrack.h"

#include <QtEndian>

#include <algorithm>

namespace minutari::app {

namespace {

constexpr uint16_t pcmFormat = 1;
constexpr uint16_t extensibleFormat = 0xFFFE;

struct Format {
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t tag = 0;
};

std::unexpected<QString> unreadable(const FilePath& path, const QString& why) {
  return std::unexpected(QStringLiteral("%1: %2").arg(path.shown(), why));
}

}  // namespace

std::expected<std::unique_ptr<WavTrack>, QString> WavTrack::open(const FilePath& path) {
  QFile file;
  if (auto opened = path.open(file, QIODevice::ReadOnly); !opened) return std::unexpected(opened.error());
  const QByteArray riff = file.read(12);
  if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
    return unreadable(path, QStringLiteral("not a WAV file"));

  std::optional<Format> format;
  // Walk the chunks until the audio data; a chunk may be padded to an even size.
  while (true) {
    const QByteArray header = file.read(8);
    if (header.size() < 8) return unreadable(path, QStringLiteral("no audio data"));
    const QByteArray id = header.left(4);
    const quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
    if (id == "fmt ") {
      const QByteArray body = file.read(std::min<quint32>(size, 64));
      if (body.size() < 16) return unreadable(path, QStringLiteral("truncated format chunk"));
      format = Format{.channels = qFromLittleEndian<quint16>(body.constData() + 2),
                      .rate = qFromLittleEndian<quint32>(body.constData() + 4),
                      .bits = qFromLittleEndian<quint16>(body.constData() + 14),
                      .tag = qFromLittleEndian<quint16>(body.constData())};
      if (!file.seek(file.pos() - body.size() + size + (size & 1U)))
        return unreadable(path, QStringLiteral("truncated format chunk"));
    } else if (id == "data") {
      if (!format) return unreadable(path, QStringLiteral("audio data before its format"));
      if ((format->tag != pcmFormat && format->tag != extensibleFormat) || format->bits != 16 ||
          format->rate != sampleRate || (format->channels != 1 && format->channels != 2))
        return unreadable(path, QStringLiteral("unsupported format (tag %1, %2 Hz, %3 bits, %4 channels)")
                                    .arg(format->tag)
                                    .arg(format->rate)
                                    .arg(format->bits)
                                    .arg(format->channels));
      // A writer that stopped early leaves a size beyond the end: only what the file holds is audio.
      const qint64 available = std::min<qint64>(size, file.size() - file.pos());
      const int64_t frames = available / (2 * format->channels);
      return std::unique_ptr<WavTrack>(new WavTrack(path, file.pos(), frames, format->channels));
    } else if (!file.seek(file.pos() + size + (size & 1U))) {
      return unreadable(path, QStringLiteral("no audio data"));
    }
  }
}

WavTrack::WavTrack(const FilePath& path, qint64 dataOffset, int64_t frames, uint16_t channels)
    : dataOffset_(dataOffset), frames_(frames), channels_(channels) {
  // The file was just parsed; if it went away since, reads give nothing and playback is silent.
  (void)path.open(file_, QIODevice::ReadOnly);
}

void WavTrack::mixInto(int64_t first, std::span<float> stereo, float gain) {
  const int64_t wanted = static_cast<int64_t>(stereo.size() / 2);
  const int64_t count = std::clamp<int64_t>(frames_ - first, 0, wanted);
  if (count == 0 || gain == 0.0F) return;
  scratch_.resize(static_cast<size_t>(count * channels_));
  if (!file_.seek(dataOffset_ + first * 2 * channels_)) return;
  const qint64 bytes = file_.read(reinterpret_cast<char*>(scratch_.data()), count * 2 * channels_);
  const int64_t got = std::max<qint64>(bytes, 0) / (2 * channels_);
  const float scale = gain / 32768.0F;
  for (int64_t frame = 0; frame < got; ++frame) {
    const auto at = static_cast<size_t>(frame * channels_);
    const float left = static_cast<float>(qFromLittleEndian(scratch_[at])) * scale;
    const float right = channels_ == 2 ? static_cast<float>(qFromLittleEndian(scratch_[at + 1])) * scale : left;
    stereo[static_cast<size_t>(frame * 2)] += left;
    stereo[static_cast<size_t>(frame * 2 + 1)] += right;
  }
}

}  // namespace minutari::app
