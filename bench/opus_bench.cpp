// One hour of 48 kHz mono speech-like audio through our track writer and our 16 kHz decoding, each timed
// against Debian's opus-tools (same libopus, same bit rate and encoder settings) on the same file.
#include "core/audio/decode.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"

#include "bench/scratch.hpp"
#include "bench/speech_track.hpp"

#include <benchmark/benchmark.h>
#include <opus/opus.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using minutari::bench::run;
using minutari::bench::seconds;

constexpr double seconds_of_audio = 3600.0;
constexpr int rate = 48000;

struct Fixture {
  minutari::bench::ScratchFolder scratch{"minutari-bench"};
  const fs::path& dir = scratch.path();
  fs::path wav = dir / "speech.wav";
  fs::path track = dir / "ours.opus";

  Fixture() {
    minutari::bench::write_speech_wav(wav, static_cast<int>(seconds_of_audio));
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// The encoder settings our writer leaves at libopus's defaults, for opusenc to use the same.
int default_complexity() {
  int error = 0;
  OpusEncoder* encoder = opus_encoder_create(rate, 1, OPUS_APPLICATION_AUDIO, &error);
  opus_int32 complexity = 0;
  opus_encoder_ctl(encoder, OPUS_GET_COMPLEXITY(&complexity));
  opus_encoder_destroy(encoder);
  return complexity;
}

void report(benchmark::State& state, double ours, double reference, const char* reference_name) {
  state.SetIterationTime(ours);
  state.counters["realtime_factor"] = seconds_of_audio / ours;
  state.counters[std::string(reference_name) + "_realtime_factor"] = seconds_of_audio / reference;
  state.counters[std::string("time_ratio_vs_") + reference_name] = ours / reference;
}

void BM_EncodeHour(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    const double ours = seconds([&] {
      if (auto written = minutari::audio::wav_to_opus(f.wav, f.track); !written)
        throw std::runtime_error(written.error().text());
    });
    const double reference = seconds([&] {
      run("opusenc --quiet --bitrate 24 --cvbr --comp " + std::to_string(default_complexity()) + " '" +
          f.wav.string() + "' '" + (f.dir / "opusenc.opus").string() + "'");
    });
    report(state, ours, reference, "opusenc");
    state.counters["bytes_ours"] = static_cast<double>(fs::file_size(f.track));
    state.counters["bytes_opusenc"] = static_cast<double>(fs::file_size(f.dir / "opusenc.opus"));
  }
}

// Ours decodes to 16 kHz processing audio; opusdec decodes the same track to 48 kHz 16-bit, thrown away.
void BM_DecodeHourTo16k(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!fs::exists(f.track)) {
    if (auto written = minutari::audio::wav_to_opus(f.wav, f.track); !written)
      throw std::runtime_error(written.error().text());
  }
  for (auto _ : state) {
    std::size_t samples = 0;
    const double ours = seconds([&] {
      auto pcm = minutari::audio::opus_to_whisper_pcm(f.track);
      if (!pcm) throw std::runtime_error(pcm.error().text());
      samples = pcm->size();
    });
    const double reference = seconds([&] {
      run("opusdec --quiet --rate 48000 '" + f.track.string() + "' /dev/null");
    });
    report(state, ours, reference, "opusdec");
    state.counters["samples_16k"] = static_cast<double>(samples);
  }
}

BENCHMARK(BM_EncodeHour)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_DecodeHourTo16k)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
