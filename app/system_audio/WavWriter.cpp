#include "app/system_audio/WavWriter.h"

#include "app/support/WholeWrite.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace minutari::app {

namespace {

constexpr uint32_t headerSecondsInterval = 2;

void putU32(char* at, uint32_t value) { qToLittleEndian(value, at); }
void putU16(char* at, uint16_t value) { qToLittleEndian(value, at); }

}  // namespace

WavWriter::WavWriter(FilePath path, uint32_t sampleRate, uint16_t channels)
    : path_(std::move(path)), sampleRate_(sampleRate), channels_(channels) {}

std::expected<std::unique_ptr<WavWriter>, QString> WavWriter::create(const FilePath& path, uint32_t sampleRate,
                                                                     uint16_t channels) {
  std::unique_ptr<WavWriter> writer(new WavWriter(path, sampleRate, channels));
  // Unbuffered: every buffer of the tap (20 ms) reaches the file at once, so a killed process loses none.
  if (auto opened = path.open(writer->file_, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered); !opened)
    return std::unexpected(QStringLiteral("create ") + opened.error());
  if (auto header = writer->writeHeader(); !header) return std::unexpected(header.error());
  return writer;
}

WavWriter::~WavWriter() { (void)finish(); }

int16_t WavWriter::toInt16(float sample) {
  if (std::isnan(sample)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767.0F));
}

std::expected<void, QString> WavWriter::writeFloat(std::span<const float> samples) {
  QByteArray bytes(static_cast<qsizetype>(samples.size() * 2), Qt::Uninitialized);
  for (std::size_t i = 0; i < samples.size(); ++i) qToLittleEndian(toInt16(samples[i]), bytes.data() + 2 * i);
  return append(bytes);
}

std::expected<void, QString> WavWriter::writeInt16(std::span<const int16_t> samples) {
  QByteArray bytes(static_cast<qsizetype>(samples.size() * 2), Qt::Uninitialized);
  for (std::size_t i = 0; i < samples.size(); ++i) qToLittleEndian(samples[i], bytes.data() + 2 * i);
  return append(bytes);
}

std::expected<void, QString> WavWriter::append(const QByteArray& bytes) {
  if (finished_) return std::unexpected(QStringLiteral("write to %1: the file is already complete").arg(path_.shown()));
  if (!WholeWrite::write(file_, bytes)) return std::unexpected(failure("write"));
  dataBytes_ += static_cast<uint64_t>(bytes.size());
  bytesSinceHeader_ += static_cast<uint64_t>(bytes.size());
  if (bytesSinceHeader_ >= uint64_t{headerSecondsInterval} * sampleRate_ * channels_ * 2) return writeHeader();
  return {};
}

std::expected<void, QString> WavWriter::writeHeader() {
  // RIFF sizes are 32-bit: past 4 GiB both keep their largest value, which readers take as "up to the end
  // of the file".
  constexpr uint64_t largest = 0xFFFFFFFFULL;
  const bool tooLong = dataBytes_ + headerBytes - 8 > largest;
  const auto data = static_cast<uint32_t>(tooLong ? largest : dataBytes_);
  char header[headerBytes];
  std::copy_n("RIFF", 4, header);
  putU32(header + 4, tooLong ? static_cast<uint32_t>(largest) : data + headerBytes - 8);
  std::copy_n("WAVEfmt ", 8, header + 8);
  putU32(header + 16, 16);
  putU16(header + 20, 1);
  putU16(header + 22, channels_);
  putU32(header + 24, sampleRate_);
  putU32(header + 28, sampleRate_ * channels_ * 2);
  putU16(header + 32, static_cast<uint16_t>(channels_ * 2));
  putU16(header + 34, 16);
  std::copy_n("data", 4, header + 36);
  putU32(header + 40, data);
  const qint64 end = file_.pos();
  if (!file_.seek(0) || !WholeWrite::write(file_, QByteArrayView(header, headerBytes)))
    return std::unexpected(failure("write"));
  if (end > headerBytes && !file_.seek(end)) return std::unexpected(failure("seek"));
  bytesSinceHeader_ = 0;
  return {};
}

std::expected<void, QString> WavWriter::finish() {
  if (finished_) return {};
  finished_ = true;
  auto header = writeHeader();
  file_.close();
  return header;
}

QString WavWriter::failure(const char* what) const {
  return QStringLiteral("%1 %2: %3").arg(QLatin1StringView(what), path_.shown(), file_.errorString());
}

}  // namespace minutari::app
