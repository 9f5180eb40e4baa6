#pragma once

#include "app/support/FilePath.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

namespace minutari::app {

// A RIFF WAVE file of signed 16-bit little-endian interleaved PCM with the canonical 44-byte header.
// Every buffer goes to the file as it comes and the header's sizes are brought up to date every 2 s of
// audio, so a file cut off by a crash or a quit still reads as the audio written until then; `finish`
// completes it. Past 4 GiB both sizes keep their largest value.
class WavWriter {
 public:
  static constexpr int headerBytes = 44;

  static std::expected<std::unique_ptr<WavWriter>, QString> create(const FilePath& path, uint32_t sampleRate,
                                                                   uint16_t channels);
  // Completes the file if `finish` was not called.
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Interleaved float samples: clamped to [-1, 1], scaled by 32767 and rounded.
  std::expected<void, QString> writeFloat(std::span<const float> samples);
  std::expected<void, QString> writeInt16(std::span<const int16_t> samples);
  std::expected<void, QString> finish();

  uint64_t framesWritten() const { return dataBytes_ / (2U * channels_); }
  const FilePath& path() const { return path_; }

  static int16_t toInt16(float sample);

 private:
  WavWriter(FilePath path, uint32_t sampleRate, uint16_t channels);
  std::expected<void, QString> append(const QByteArray& bytes);
  std::expected<void, QString> writeHeader();
  QString failure(const char* what) const;

  QFile file_;
  FilePath path_;
  uint32_t sampleRate_;
  uint16_t channels_;
  uint64_t dataBytes_ = 0;
  uint64_t bytesSinceHeader_ = 0;
  bool finished_ = false;
};

}  // namespace minutari::app
