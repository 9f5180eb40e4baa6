#include "tests/support/audio_signals.hpp"

#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"
#include "tests/support/process.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace minutari::test {

std::vector<int16_t> tone_i16(std::size_t frames, int channels, double hz, double amplitude, double rate) {
  std::vector<int16_t> samples;
  samples.reserve(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>(std::lround(32767.0 * amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
    for (int c = 0; c < channels; ++c) samples.push_back(value);
  }
  return samples;
}

std::vector<float> tone_f32(std::size_t frames, double hz, double amplitude, double rate) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i)
    samples[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
  return samples;
}

double rms(std::span<const float> samples) {
  if (samples.empty()) return 0.0;
  double sum = 0.0;
  for (float s : samples) sum += double{s} * s;
  return std::sqrt(sum / samples.size());
}

double rms(std::span<const int16_t> samples) {
  if (samples.empty()) return 0.0;
  double sum = 0.0;
  for (int16_t s : samples) sum += (s / 32767.0) * (s / 32767.0);
  return std::sqrt(sum / samples.size());
}

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

void write_wav_i16(const std::filesystem::path& file, uint32_t rate, uint16_t channels,
                   std::span<const int16_t> samples) {
  auto out = audio::OutputFile::create(file);
  if (!out) throw std::runtime_error("cannot create " + file.string());
  auto writer = audio::WavWriter::begin(std::move(*out), rate, channels);
  if (!writer || writer->append_i16(samples) || !writer->finish()) throw std::runtime_error("cannot write " + file.string());
}

nlohmann::json ffprobe(const std::filesystem::path& file) {
  const auto result = run_process({"/usr/bin/ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json",
                                   file.string()});
  if (result.exit_code != 0) return nullptr;
  return nlohmann::json::parse(result.out, nullptr, false);
}

}  // namespace minutari::test
