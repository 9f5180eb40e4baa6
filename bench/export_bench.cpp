// MP3 export of a one-hour meeting (two one-hour tracks, decoded, mixed and encoded). Prints the real-time
// factor of the whole export and of the encoding alone, and the encoding's time against ffmpeg's libmp3lame
// encoder (same LAME, same settings) on the same mix.
#include "core/audio/meeting_export.hpp"
#include "core/audio/mp3.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"
#include "core/db/db.hpp"

#include "bench/scratch.hpp"
#include "bench/speech_track.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace minutari;
using bench::ok;
using bench::run;
using bench::seconds;

constexpr int seconds_of_audio = 3600;
constexpr int rate = bench::SpeechLike::rate;

// A library in a temporary folder holding one meeting "hour" with two different voices.
struct Library {
  bench::ScratchFolder scratch{"minutari-export-bench"};
  const fs::path& dir = scratch.path();

  Library() {
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const fs::path audio = dir / "Minutari" / "audio";
    fs::create_directories(audio);
    bench::write_speech_track(audio / "hour.mic.opus", seconds_of_audio, 1);
    bench::write_speech_track(audio / "hour.sys.opus", seconds_of_audio, 2);
    db::Db* database = db::try_db();
    if (database == nullptr) throw std::runtime_error("db unavailable");
    ok(database->insert_meeting("hour", 0, (audio / "hour.mic.opus").string(), (audio / "hour.sys.opus").string(),
                                "done"));
  }
};

void BM_ExportMp3Hour(benchmark::State& state) {
  Library library;
  const auto mix = ok(audio::mixed_pcm_for("hour"));
  const auto mix_wav = library.dir / "mix.wav";
  {
    auto writer = ok(audio::WavWriter::begin(ok(audio::OutputFile::create(mix_wav)), rate, 1));
    if (writer.append_i16(mix.samples)) throw std::runtime_error("cannot write the mix");
    ok(writer.finish());
  }
  const auto ffmpeg_command = "ffmpeg -v error -y -i '" + mix_wav.string() +
                              "' -c:a libmp3lame -b:a 128k -compression_level 5 '" +
                              (library.dir / "ffmpeg.mp3").string() + "'";
  for (auto _ : state) {
    const double export_time = seconds([&] { ok(audio::export_meeting_mp3("hour", library.dir / "export.mp3")); });
    // Other work on the machine comes and goes: the two encoders take turns and each keeps its best time.
    double encode_time = 1e9, ffmpeg_time = 1e9;
    for (int round = 0; round < 3; ++round) {
      encode_time = std::min(encode_time, seconds([&] {
        ok(audio::mp3::mono48k_to_mp3(mix.samples, library.dir / "ours.mp3"));
      }));
      ffmpeg_time = std::min(ffmpeg_time, seconds([&] { run(ffmpeg_command); }));
    }
    state.SetIterationTime(export_time);
    state.counters["export_realtime_factor"] = seconds_of_audio / export_time;
    state.counters["encode_realtime_factor"] = seconds_of_audio / encode_time;
    state.counters["ffmpeg_realtime_factor"] = seconds_of_audio / ffmpeg_time;
    state.counters["encode_time_ratio_vs_ffmpeg"] = encode_time / ffmpeg_time;
    state.counters["export_time_ratio_vs_ffmpeg"] = export_time / ffmpeg_time;
  }
}

BENCHMARK(BM_ExportMp3Hour)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
