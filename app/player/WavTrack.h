#pragma once

#include "app/player/PlaybackTrack.h"
#include "app/support/FilePath.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

namespace minutari::app {

// One playback copy of a recorded track: 16-bit PCM at 48 kHz, mono or stereo.
class WavTrack : public PlaybackTrack {
 public:
  // Fails with the reason when the file is not such a WAV.
  static std::expected<std::unique_ptr<WavTrack>, QString> open(const FilePath& path);

  int64_t frames() const override { return frames_; }
  uint16_t channels() const { return channels_; }

  void mixInto(int64_t first, std::span<float> stereo, float gain) override;

 private:
  WavTrack(const FilePath& path, qint64 dataOffset, int64_t frames, uint16_t channels);

  QFile file_;
  qint64 dataOffset_;
  int64_t frames_;
  uint16_t channels_;
  std::vector<int16_t> scratch_;
};

}  // namespace minutari::app
