#pragma once

#include "tests/app/testing/OwnedProcess.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <string>

namespace minutari::test {

// A 1 kHz tone (48000 Hz float stereo) played into one sink for `seconds`, by pacat.
class TonePlayer {
 public:
  TonePlayer(const std::string& sink, double seconds, float amplitude);
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // The playing process.
  qint64 pid() const { return player_.processId(); }

 private:
  QTemporaryDir dir_;
  OwnedProcess player_;
};

// The fields of a canonical 44-byte WAV header, and the file's size.
struct WavHeader {
  uint32_t riffSize = 0;
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;
  uint32_t dataSize = 0;
  int64_t fileSize = 0;
};
std::optional<WavHeader> readWavHeader(const QString& path);

}  // namespace minutari::test
