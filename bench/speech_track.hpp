#pragma once

// An hour (or any length) of the voice-like signal as a 48 kHz mono WAV, and as an Ogg Opus track made from it
// by the core's encoder, for the benchmarks that need a meeting's audio on disk.
#include "core/audio/opus_writer.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"

#include "bench/scratch.hpp"
#include "bench/speech_like.hpp"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace minutari::bench {

inline void write_speech_wav(const std::filesystem::path& wav, int seconds_of_audio, uint32_t seed = 42) {
  SpeechLike voice(seed);
  auto writer = ok(audio::WavWriter::begin(ok(audio::OutputFile::create(wav)), SpeechLike::rate, 1));
  std::vector<float> chunk(SpeechLike::rate);
  for (int second = 0; second < seconds_of_audio; ++second) {
    for (auto& sample : chunk) sample = voice.next();
    if (writer.append_f32(chunk)) throw std::runtime_error("cannot write " + wav.string());
  }
  ok(writer.finish());
}

// Encodes through a WAV beside the track, removed afterwards.
inline void write_speech_track(const std::filesystem::path& opus, int seconds_of_audio, uint32_t seed) {
  const std::filesystem::path wav = opus.string() + ".wav";
  write_speech_wav(wav, seconds_of_audio, seed);
  ok(audio::wav_to_opus(wav, opus));
  std::filesystem::remove(wav);
}

}  // namespace minutari::bench
