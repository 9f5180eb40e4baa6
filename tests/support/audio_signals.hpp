#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Test signals and measurements for audio tests.
namespace minutari::test {

// A sine of `hz` at `amplitude` (1.0 = full scale), the same in every channel, interleaved.
std::vector<int16_t> tone_i16(std::size_t frames, int channels, double hz, double amplitude, double rate = 48000);
std::vector<float> tone_f32(std::size_t frames, double hz, double amplitude, double rate);

double rms(std::span<const float> samples);
// Of 16-bit samples scaled to [-1, 1].
double rms(std::span<const int16_t> samples);
double decibels(double ratio);

// A 16-bit WAV written through the core's writer.
void write_wav_i16(const std::filesystem::path& file, uint32_t rate, uint16_t channels,
                   std::span<const int16_t> samples);

// ffprobe's view of a media file: {"streams": [...], "format": {...}}, or null when ffprobe refuses it.
nlohmann::json ffprobe(const std::filesystem::path& file);

}  // namespace minutari::test
