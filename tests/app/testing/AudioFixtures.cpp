#include "tests/app/testing/AudioFixtures.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <vector>

namespace minutari::test {

TonePlayer::TonePlayer(const std::string& sink, double seconds, float amplitude) {
  const auto frames = static_cast<std::size_t>(seconds * 48000);
  std::vector<float> samples(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const float value = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000.0));
    samples[2 * i] = value;
    samples[2 * i + 1] = value;
  }
  QFile tone(dir_.filePath(QStringLiteral("tone.raw")));
  tone.open(QIODevice::WriteOnly);
  tone.write(reinterpret_cast<const char*>(samples.data()), static_cast<qint64>(samples.size() * sizeof(float)));
  tone.close();
  player_.setStandardInputFile(tone.fileName());
  player_.start(QStringLiteral("/usr/bin/pacat"),
                {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
                 QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"), QStringLiteral("-d"),
                 QString::fromStdString(sink)});
  player_.waitForStarted();
}

TonePlayer::~TonePlayer() {
  player_.kill();
  player_.waitForFinished();
}

std::optional<WavHeader> readWavHeader(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.read(44);
  if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt " || bytes.mid(36, 4) != "data")
    return std::nullopt;
  const char* at = bytes.constData();
  return WavHeader{.riffSize = qFromLittleEndian<uint32_t>(at + 4),
                   .format = qFromLittleEndian<uint16_t>(at + 20),
                   .channels = qFromLittleEndian<uint16_t>(at + 22),
                   .sampleRate = qFromLittleEndian<uint32_t>(at + 24),
                   .bitsPerSample = qFromLittleEndian<uint16_t>(at + 34),
                   .dataSize = qFromLittleEndian<uint32_t>(at + 40),
                   .fileSize = file.size()};
}

}  // namespace minutari::test
