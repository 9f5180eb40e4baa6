// Local recognition at the real sizes of our four Whisper variants: models of the real shapes with random
// weights (tests/support/sized_whisper_model.py), written once into a cache folder outside the repository, read
// through the real pass (our windows, no fallback) on speech-like audio.
//
// Per variant, on 8 cores and pinned to 2, with the engine's recognizer and with our own decoding loop: real-time factor, wall time per window split into encoder and
// decoder (a second pass whose decoder reads no tokens times the encoder and the engine's fixed decoder steps),
// peak resident memory, and the multiply-adds per second of audio with the anchor scaled by them: faster-whisper's
// small model in int8 on 8 threads, 13 minutes of audio in 2 min 04 s.
//
// Beside ours, whisper.cpp on the same cores: its own benchmark program (whisper-bench), which scripts/bench
// builds for this processor, over a ggml file of the variant's shape with random weights
// (tests/support/sized_whisper_ggml.py) in the quantisation the catalogue's name gives. Its encoder pass and its
// decoder step per token divide ours: our encoder time per window, and our decoder time per window over the
// tokens a window reads.
//
// Settings, from the environment:
//   MINUTARI_WHISPER_BENCH_SECONDS   audio length (default 600)
//   MINUTARI_WHISPER_BENCH_VARIANTS  comma-separated variant names (default all four); one at a time keeps the
//                                    memory of the largest in bounds
//   MINUTARI_WHISPER_BENCH_CACHE     model folder (default whisper-models in the benchmark's build folder)
//   MINUTARI_WHISPER_BENCH_SWEEP     1: also the engine's threads and windows at once: on 8 cores 1, 2, 4 and
//                                    all threads one window at a time, 4 and all two at once; on 2 cores 1
//                                    and 2 threads, one and two at once (no encoder split)
//   MINUTARI_WHISPER_CPP_BENCH       path of whisper.cpp's whisper-bench: also whisper.cpp beside ours
//
// Turbo int8 also shares the machine, run as the worker runs it (a background thread, threads by the
// processors free): beside as many busy loops as cores (its time and processor time ÷ a quiet pass's in the
// same run), and beside a stand-in for a call's audio thread (wake-up lateness p99 and missed periods, with
// the pass beside it against the same time without), as batch work and as idle work (while a recording runs);
// and, for reference, the stand-in beside idle threads that only spin or only move memory.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <utility>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/machine_load.hpp"
#include "bench/process_memory.hpp"
#include "bench/scratch.hpp"
#include "bench/speech_like.hpp"
#include "core/audio/vad.hpp"
#include "core/background_work.hpp"
#include "core/models/catalogue.hpp"
#include "core/processors.hpp"
#include "core/transcribe/whisper.hpp"

namespace {

using namespace minutari;
namespace fs = std::filesystem;
using transcribe::whisper::Decoder;
using transcribe::whisper::Parallelism;
using bench::reset_peak;
using bench::status_kb;

constexpr double tokens_per_second = 3.0;

struct Variant {
  const char* name;  // the catalogue's model id
  const char* shape;
  const char* precision;
  int text_layers;
  const char* ggml_type;  // whisper.cpp's file of the same name
};
constexpr Variant variants[] = {{"large-v3-turbo-q5_0", "turbo", "int8", 4, "q5_0"},
                                {"large-v3-turbo-q8_0", "turbo", "float32", 4, "q8_0"},
                                {"large-v3-q5_0", "large-v3", "int8", 32, "q5_0"},
                                {"large-v3", "large-v3", "float32", 32, "f16"}};

// Multiply-adds of one second of audio: the encoder over a whole 30 s window (the engine pads every window to
// it) and 3 decoder steps, each over all layers and the vocabulary.
double macs_per_audio_second(double mels, double width, double audio_layers, double text_layers, double vocab) {
  const double positions = 1500, frames = 3000, seconds = 30;
  const double encoder = mels * width * 3 * frames + width * width * 3 * positions +
                         audio_layers * (12 * width * width * positions + 2 * positions * positions * width) +
                         text_layers * 2 * width * width * positions;  // the decoder's cross keys and values
  const double context = 3 + tokens_per_second * seconds / 2;
  const double step = text_layers * (14 * width * width + 2 * context * width + 2 * positions * width) +
                      vocab * width;
  return encoder / seconds + tokens_per_second * step;
}

double variant_macs(const Variant& variant) { return macs_per_audio_second(128, 1280, 32, variant.text_layers, 51866); }
// faster-whisper's published CPU figure: small in int8, 8 threads, 13 min of audio in 2 min 04 s.
const double anchor_macs = macs_per_audio_second(80, 768, 12, 12, 51865);
constexpr double anchor_speed = 13.0 * 60 / 124;

std::string environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Kept between runs, since writing the largest model takes minutes, but outside the user's cache.
fs::path cache_folder() {
  return environment("MINUTARI_WHISPER_BENCH_CACHE", MINUTARI_BENCH_BINARY_DIR "/whisper-models");
}

const fs::path generator = fs::path(MINUTARI_SOURCE_DIR) / "tests/support/sized_whisper_model.py";

// The speech-like voice at 16 kHz, the rate the recogniser takes.
const std::vector<float>& audio() {
  static const std::vector<float> samples = [] {
    bench::SpeechLike voice;
    const auto seconds = std::stoul(environment("MINUTARI_WHISPER_BENCH_SECONDS", "600"));
    std::vector<float> out(seconds * transcribe::whisper::sample_rate);
    for (auto& sample : out) sample = (voice.next() + voice.next() + voice.next()) / 3;
    return out;
  }();
  return samples;
}

const std::vector<transcribe::whisper::Window>& windows() {
  static const auto planned = transcribe::whisper::plan_windows(
      audio().size(), bench::ok(audio::vad::classify(audio())), transcribe::whisper::window_samples);
  return planned;
}

double audio_seconds() { return static_cast<double>(audio().size()) / transcribe::whisper::sample_rate; }

// About 3 tokens a second of an average window.
int tokens_per_window() {
  return static_cast<int>(std::lround(tokens_per_second * audio_seconds() / static_cast<double>(windows().size())));
}

void write_script(const fs::path& folder, int tokens) {
  bench::run("/usr/bin/python3 " + generator.string() + " " + folder.string() + " script " + std::to_string(tokens));
}

// The variant's files, written on first use.
engines::whisper::ModelFiles model_of(const Variant& variant) {
  const auto folder = cache_folder() / variant.name;
  if (!fs::exists(folder / "complete")) {
    fs::remove_all(folder);
    std::printf("writing %s into %s\n", variant.name, folder.c_str());
    bench::run("/usr/bin/python3 " + generator.string() + " " + folder.string() + " " + variant.shape + " " +
               variant.precision + " " + std::to_string(tokens_per_window()));
    std::ofstream(folder / "complete") << "";
  }
  write_script(folder, tokens_per_window());
  engines::whisper::ModelFiles files{folder / "encoder.onnx", folder / "decoder.onnx", folder / "tokens.txt", {}};
  for (const char* weights : {"encoder.weights", "decoder.weights"}) {
    if (fs::exists(folder / weights)) files.weights.push_back(folder / weights);
  }
  uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
  std::printf("%s: %.2f GB on disk in %s\n", variant.name, static_cast<double>(bytes) / 1e9, folder.c_str());
  return files;
}

const fs::path ggml_writer = fs::path(MINUTARI_SOURCE_DIR) / "tests/support/sized_whisper_ggml.py";

// whisper.cpp's seconds for one encoder pass over a window and for one decoder step.
struct AnchorTimes {
  double encoder_s;
  double token_s;
};

fs::path ggml_of(const Variant& variant) {
  const auto file = cache_folder() / (std::string(variant.name) + ".ggml");
  if (!fs::exists(file)) {
    const auto partial = fs::path(file).concat(".partial");
    fs::create_directories(file.parent_path());
    std::printf("writing %s for whisper.cpp into %s\n", variant.name, file.c_str());
    bench::run("/usr/bin/python3 " + ggml_writer.string() + " " + partial.string() + " " + variant.shape + " " +
               variant.ggml_type);
    fs::rename(partial, file);
  }
  return file;
}

// Milliseconds per run of one of whisper-bench's timing lines:
// "whisper_print_timings:   encode time =  8334.60 ms /     1 runs (  8334.60 ms per run)".
std::optional<double> ms_per_run(const std::string& line, const std::string& timing) {
  if (line.find(timing + " time =") == std::string::npos) return std::nullopt;
  const auto open = line.rfind('(');
  if (open == std::string::npos || line.find("ms per run", open) == std::string::npos) return std::nullopt;
  return std::stod(line.substr(open + 1));
}

// whisper-bench's measured pass (one encoder pass and 256 single-token decoder steps, after its warm-up), on
// this thread's processors, which the process inherits.
std::optional<AnchorTimes> whisper_cpp_times(const Variant& variant, int threads) {
  const std::string program = environment("MINUTARI_WHISPER_CPP_BENCH", "");
  if (program.empty()) return std::nullopt;
  const std::string command =
      program + " -m " + ggml_of(variant).string() + " -t " + std::to_string(threads) + " 2>&1";
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) throw std::runtime_error("failed: " + command);
  std::optional<double> encoder_ms, token_ms;
  char line[4096];
  while (std::fgets(line, sizeof line, output) != nullptr) {
    if (const auto ms = ms_per_run(line, "encode")) encoder_ms = ms;
    if (const auto ms = ms_per_run(line, "decode")) token_ms = ms;
  }
  // A whisper.cpp that fails on one file leaves that variant's ratios out rather than every figure of the run.
  if (const int status = pclose(output); status != 0 || !encoder_ms || !token_ms) {
    std::fprintf(stderr, "whisper.cpp failed on %s (status %d): %s\n", variant.name, status, command.c_str());
    return std::nullopt;
  }
  return AnchorTimes{*encoder_ms / 1000, *token_ms / 1000};
}

double load_average() {
  double one_minute = 0;
  std::ifstream("/proc/loadavg") >> one_minute;
  return one_minute;
}

// Pins this thread, and the engine's threads it starts, to the first `cores` processors it may use; restores
// the former set at scope exit.
class Pinned {
 public:
  explicit Pinned(int cores) {
    sched_getaffinity(0, sizeof(before_), &before_);
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) CPU_SET(cpu, &pinned), ++taken;
    }
    sched_setaffinity(0, sizeof(pinned), &pinned);
  }
  ~Pinned() { sched_setaffinity(0, sizeof(before_), &before_); }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;

 private:
  cpu_set_t before_;
};

// Also the highest resident size seen after a window, with the model loaded: the pass's settled memory, apart
// from the peak of loading.
double timed_pass(const engines::whisper::ModelFiles& files, Parallelism parallelism, std::size_t& segments,
                  long& settled_kb) {
  return bench::seconds([&] {
    const auto after_window = [&](int) { settled_kb = std::max(settled_kb, status_kb("VmRSS")); };
    segments = bench::ok(
                   transcribe::whisper::transcribe_spread(files, audio(), 0.0f, parallelism, after_window, nullptr))
                   .size();
  });
}

// threads 0: the pass's own choice for the cores it may use. `split` adds the pass that times the encoder.
void Recognise(benchmark::State& state, const Variant& variant, int cores, int threads, std::size_t at_once,
               bool split, Decoder decoder) {
  const auto files = model_of(variant);
  const Pinned pinned(cores);
  Parallelism parallelism = transcribe::whisper::default_parallelism();
  if (threads > 0) parallelism = {threads, at_once};
  parallelism.decoder = decoder;
  const double load_before = load_average();
  double wall = 0, encoder_only = 0;
  long peak_kb = 0, settled_kb = 0, silent_settled_kb = 0;
  std::size_t segments = 0, silent_segments = 0;
  for (auto _ : state) {
    reset_peak();
    wall = timed_pass(files, parallelism, segments, settled_kb);
    peak_kb = status_kb("VmHWM");
    if (!split) continue;
    write_script(files.encoder.parent_path(), 0);
    encoder_only = timed_pass(files, parallelism, silent_segments, silent_settled_kb);
    write_script(files.encoder.parent_path(), tokens_per_window());
  }
  const double count = static_cast<double>(windows().size());
  state.counters["audio_s"] = audio_seconds();
  state.counters["windows"] = count;
  state.counters["tokens_per_window"] = tokens_per_window();
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["threads"] = parallelism.threads;
  state.counters["at_once"] = static_cast<double>(parallelism.windows_at_once);
  if (decoder == Decoder::own) state.counters["decoder_threads"] = transcribe::whisper::decoder_threads(parallelism.threads);
  state.counters["wall_s"] = wall;
  state.counters["rtf"] = wall / audio_seconds();
  state.counters["speed_x"] = audio_seconds() / wall;
  state.counters["hour_min"] = wall / audio_seconds() * 3600 / 60;
  if (split) {
    const double encoder_s = encoder_only / count;
    const double token_s = (wall - encoder_only) / count / tokens_per_window();
    state.counters["encoder_s_per_window"] = encoder_s;
    state.counters["decoder_s_per_window"] = (wall - encoder_only) / count;
    state.counters["token_ms"] = token_s * 1000;
    if (const auto anchor = whisper_cpp_times(variant, cores)) {
      state.counters["whisper_cpp_encoder_s"] = anchor->encoder_s;
      state.counters["whisper_cpp_token_ms"] = anchor->token_s * 1000;
      state.counters["encoder_vs_whisper_cpp"] = encoder_s / anchor->encoder_s;
      state.counters["token_vs_whisper_cpp"] = token_s / anchor->token_s;
      // A whole window: whisper.cpp's encoder pass and its steps for the tokens our window read.
      state.counters["window_vs_whisper_cpp"] =
          (wall / count) / (anchor->encoder_s + anchor->token_s * tokens_per_window());
    }
  }
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024;
  state.counters["settled_MB"] = static_cast<double>(settled_kb) / 1024;
  state.counters["stated_MB"] = static_cast<double>(models::whisper_spec(static_cast<uint8_t>(&variant - variants)).memory) / 1e6;
  state.counters["GMAC_per_audio_s"] = variant_macs(variant) / 1e9;
  state.counters["anchor_speed_x"] = anchor_speed * anchor_macs / variant_macs(variant);
  state.counters["load_before"] = load_before;
  state.counters["load_after"] = load_average();
}

// One pass as the worker runs it: on a thread of its own lowered first (batch work, or idle as while a
// recording runs), with the parallelism the processors free at its start give. `used` is that parallelism.
double background_pass(const engines::whisper::ModelFiles& files, background::Priority priority,
                       Parallelism& used) {
  double wall = 0;
  std::jthread worker([&] {
    bench::ok(background::lower_calling_thread(priority));
    used = transcribe::whisper::default_parallelism();
    wall = bench::seconds([&] {
      bench::ok(transcribe::whisper::transcribe_spread(files, audio(), 0.0f, used, nullptr, nullptr));
    });
  });
  worker.join();
  return wall;
}

void UnderLoad(benchmark::State& state, const Variant& variant, int cores) {
  const auto files = model_of(variant);
  const Pinned pinned(cores);
  Parallelism quiet_used, loaded_used;
  double quiet = 0, loaded = 0, quiet_cpu = 0, loaded_cpu = 0;
  const double load_before = load_average();
  for (auto _ : state) {
    const double start_cpu = bench::clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    quiet = background_pass(files, background::Priority::batch, quiet_used);
    quiet_cpu = bench::clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - start_cpu;
    bench::BusyLoops loops(cores);
    const double loaded_start_cpu = bench::clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - loops.cpu_seconds();
    loaded = background_pass(files, background::Priority::batch, loaded_used);
    loaded_cpu = bench::clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - loops.cpu_seconds() - loaded_start_cpu;
  }
  state.counters["audio_s"] = audio_seconds();
  state.counters["quiet_s"] = quiet;
  state.counters["loaded_s"] = loaded;
  state.counters["time_vs_quiet"] = loaded / quiet;
  state.counters["quiet_cpu_s"] = quiet_cpu;
  state.counters["loaded_cpu_s"] = loaded_cpu;
  state.counters["cpu_vs_quiet"] = loaded_cpu / quiet_cpu;
  state.counters["threads_quiet"] = quiet_used.threads;
  state.counters["threads_loaded"] = loaded_used.threads;
  state.counters["load_before"] = load_before;
}

void CallBeside(benchmark::State& state, const Variant& variant, int cores, background::Priority priority) {
  const auto files = model_of(variant);
  const Pinned pinned(cores);
  Parallelism used;
  bench::CallFigures with, without;
  double wall = 0;
  const double load_before = load_average();
  for (auto _ : state) {
    {
      bench::CallStandIn call;
      wall = background_pass(files, priority, used);
      with = call.figures();
    }
    // A minute holds 6,000 periods, plenty for the p99; a background pass on a busy machine can take many.
    bench::CallStandIn call;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wall, 60.0)));
    without = call.figures();
  }
  state.counters["pass_s"] = wall;
  state.counters["threads"] = used.threads;
  state.counters["p99_late_ms_with"] = with.p99_late_ms;
  state.counters["p99_late_ms_without"] = without.p99_late_ms;
  state.counters["p99_added_ms"] = with.p99_late_ms - without.p99_late_ms;
  state.counters["missed_pct_with"] = with.missed_pct;
  state.counters["missed_pct_without"] = without.missed_pct;
  state.counters["periods_with"] = static_cast<double>(with.periods);
  state.counters["load_before"] = load_before;
}

// The same stand-in beside threads at idle priority that do no recognition: spinning only, or moving memory
// only. They tell what the priority protects the call from and what it cannot.
void CallBesideReference(benchmark::State& state, int cores, bench::BusyLoops::Work work) {
  const Pinned pinned(cores);
  constexpr std::chrono::seconds span(20);
  bench::CallFigures with, without;
  const double load_before = load_average();
  for (auto _ : state) {
    {
      bench::CallStandIn call;
      bench::BusyLoops loops(cores, work, [] { bench::ok(background::lower_calling_thread(background::Priority::idle)); });
      std::this_thread::sleep_for(span);
      with = call.figures();
    }
    bench::CallStandIn call;
    std::this_thread::sleep_for(span);
    without = call.figures();
  }
  state.counters["p99_late_ms_with"] = with.p99_late_ms;
  state.counters["p99_late_ms_without"] = without.p99_late_ms;
  state.counters["p99_added_ms"] = with.p99_late_ms - without.p99_late_ms;
  state.counters["missed_pct_with"] = with.missed_pct;
  state.counters["missed_pct_without"] = without.missed_pct;
  state.counters["load_before"] = load_before;
}

std::vector<std::string> chosen_variants() {
  std::vector<std::string> names;
  std::stringstream list(environment("MINUTARI_WHISPER_BENCH_VARIANTS", ""));
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  if (names.empty()) {
    for (const auto& variant : variants) names.emplace_back(variant.name);
  }
  return names;
}

const bool registered = [] {
  const bool sweep = environment("MINUTARI_WHISPER_BENCH_SWEEP", "0") == "1";
  const int all = static_cast<int>(usable_processors().value_or(8));
  for (const auto& variant : variants) {
    const auto names = chosen_variants();
    if (std::find(names.begin(), names.end(), variant.name) == names.end()) continue;
    auto add = [&](const std::string& label, int cores, int threads, std::size_t at_once, bool split,
                   Decoder decoder = Decoder::engine) {
      benchmark::RegisterBenchmark((std::string("Recognise/") + variant.name + "/" + label).c_str(),
                                   [&variant, cores, threads, at_once, split, decoder](benchmark::State& state) {
                                     Recognise(state, variant, cores, threads, at_once, split, decoder);
                                   })
          ->Iterations(1)
          ->Unit(benchmark::kSecond)
          ->UseRealTime();
    };
    // Our own decoding loop beside the engine's recognizer, on the same cores.
    for (const int cores : {8, 2}) {
      add("cores:" + std::to_string(cores), cores, 0, 1, true);
      add("cores:" + std::to_string(cores) + "/decoder:own", cores, 0, 1, true, Decoder::own);
    }
    if (std::string_view(variant.name) == "large-v3-turbo-q5_0") {
      for (const int cores : {8, 2}) {
        for (const auto& [kind, work] : {std::pair{"spin", bench::BusyLoops::Work::spin},
                                         std::pair{"memory", bench::BusyLoops::Work::memory}}) {
          benchmark::RegisterBenchmark(("CallBesideReference/" + std::string(kind) + "/cores:" + std::to_string(cores)).c_str(),
                                       [cores, work](benchmark::State& state) { CallBesideReference(state, cores, work); })
              ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
        }
        const std::string label = std::string(variant.name) + "/cores:" + std::to_string(cores);
        benchmark::RegisterBenchmark(("UnderLoad/" + label).c_str(), [&variant, cores](benchmark::State& state) {
          UnderLoad(state, variant, cores);
        })->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
        for (const auto& [name, priority] : {std::pair{"CallBeside/", background::Priority::batch},
                                             std::pair{"CallBesideRecording/", background::Priority::idle}}) {
          benchmark::RegisterBenchmark((name + label).c_str(), [&variant, cores, priority](benchmark::State& state) {
            CallBeside(state, variant, cores, priority);
          })->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
        }
      }
    }
    if (!sweep) continue;
    auto sweep_on = [&](int cores, std::initializer_list<std::pair<int, std::size_t>> settings) {
      for (const auto& [threads, at_once] : settings) {
        add("cores:" + std::to_string(cores) + "/threads:" + std::to_string(threads) +
                "/at_once:" + std::to_string(at_once),
            cores, threads, at_once, false);
      }
    };
    sweep_on(8, {{1, 1}, {2, 1}, {4, 1}, {all, 1}, {4, 2}, {all, 2}});
    sweep_on(2, {{1, 1}, {2, 1}, {1, 2}, {2, 2}});
  }
  return true;
}();

}  // namespace
