#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

namespace minutari::app {

// One playback copy of a recorded track: 16-bit PCM at 48 kHz, mono or stereo. It is read from the disk
// a piece at a time as playback needs it, never loaded whole. Reading belongs to one thread at a time.
class WavTrack {
 public:
  static constexpr uint32_t sampleRate = 48000;

  // Fails with the reason when the file is not such a WAV.
  static std::expected<std::unique_ptr<WavTrack>, QString> open(const QString& path);

  int64_t frames() const { return frames_; }
  uint16_t channels() const { return channels_; }

  // Adds `gain` times the frames from `first` on into `stereo` (interleaved left/right, as many frames as
  // it holds); frames past the end add nothing.
  void mixInto(int64_t first, std::span<float> stereo, float gain);

 private:
  WavTrack(const QString& path, qint64 dataOffset, int64_t frames, uint16_t channels);

  QFile file_;
  qint64 dataOffset_;
  int64_t frames_;
  uint16_t channels_;
  std::vector<int16_t> scratch_;
};

}  // namespace minutari::app
