// One hour of 48 kHz mono speech-like audio through our track writer and our 16 kHz decoding, each timed
// against Debian's opus-tools (same libopus, same bit rate and encoder settings) on the same file; the memory
// an encode of one hour and of six takes; a meeting's two tracks decoded at once, as transcription does, and
// encoded at once, as saving a recording does. What runs on several threads runs on all processors and on two.
#include "core/audio/decode.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"

#include "bench/process_memory.hpp"
#include "bench/processors.hpp"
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
#include <thread>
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

void encode(const fs::path& wav, const fs::path& track) {
  if (auto written = minutari::audio::wav_to_opus(wav, track); !written) throw std::runtime_error(written.error().text());
}

// Above what the process held before `work`: its own share, in MB.
template <class Work>
double peak_growth_mb(Work work) {
  minutari::bench::reset_peak();
  const long resident_before = minutari::bench::status_kb("VmRSS");
  work();
  return static_cast<double>(minutari::bench::status_kb("VmHWM") - resident_before) / 1024.0;
}

// Pins the benchmark to as many processors as its argument says; false, with the run marked, when it cannot.
bool pinned(benchmark::State& state) {
  if (minutari::bench::pin_to(static_cast<int>(state.range(0)))) return true;
  state.SkipWithError("cannot pin to as many processors");
  return false;
}

void BM_EncodeHour(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    double ours = 0;
    // The encoder's share must not grow with the track.
    state.counters["peak_growth_MB"] = peak_growth_mb([&] { ours = seconds([&] { encode(f.wav, f.track); }); });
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
  if (!pinned(state)) return;
  if (!fs::exists(f.track)) encode(f.wav, f.track);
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

// A meeting's two tracks to 16 kHz as the transcription job decodes them, at once on two threads, against
// opusdec decoding them one after the other.
void BM_DecodeMeetingTo16k(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!pinned(state)) return;
  if (!fs::exists(f.track)) encode(f.wav, f.track);
  const fs::path other = f.dir / "other.opus";
  fs::copy_file(f.track, other, fs::copy_options::overwrite_existing);
  const auto decode = [](const fs::path& track) {
    if (auto pcm = minutari::audio::opus_to_whisper_pcm(track); !pcm) throw std::runtime_error(pcm.error().text());
  };
  for (auto _ : state) {
    const double ours = seconds([&] {
      std::thread second([&] { decode(other); });
      decode(f.track);
      second.join();
    });
    const double reference = seconds([&] {
      for (const fs::path& track : {f.track, other}) run("opusdec --quiet --rate 48000 '" + track.string() + "' /dev/null");
    });
    state.SetIterationTime(ours);
    state.counters["time_ratio_vs_opusdec"] = ours / reference;
  }
  fs::remove(other);
}

// Both tracks of a one-hour meeting on two threads, as saving a stopped recording does, against one track.
void BM_StopToDoneHour(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!pinned(state)) return;
  const fs::path other_wav = f.dir / "other.wav";
  fs::copy_file(f.wav, other_wav, fs::copy_options::overwrite_existing);
  for (auto _ : state) {
    const double one = seconds([&] { encode(f.wav, f.track); });
    const double both = seconds([&] {
      std::thread other([&] { encode(other_wav, f.dir / "other.opus"); });
      encode(f.wav, f.track);
      other.join();
    });
    state.SetIterationTime(both);
    state.counters["one_track_s"] = one;
    state.counters["time_ratio_vs_one_track"] = both / one;
  }
  fs::remove(other_wav);
}

// Six hours of the voice, encoded with the memory it takes; the WAV is written beforehand, outside the figure.
void BM_EncodeSixHours(benchmark::State& state) {
  const minutari::bench::ScratchFolder scratch("minutari-bench-six-hours");
  const fs::path wav = scratch.path() / "six-hours.wav";
  minutari::bench::write_speech_wav(wav, 6 * 3600);
  for (auto _ : state) {
    double ours = 0;
    state.counters["peak_growth_MB"] =
        peak_growth_mb([&] { ours = seconds([&] { encode(wav, scratch.path() / "six-hours.opus"); }); });
    state.SetIterationTime(ours);
  }
}

BENCHMARK(BM_EncodeHour)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_DecodeHourTo16k)->ArgName("cores")->Arg(8)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_DecodeMeetingTo16k)->ArgName("cores")->Arg(8)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StopToDoneHour)->ArgName("cores")->Arg(8)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EncodeSixHours)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
