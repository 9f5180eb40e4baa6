// The transcription job's own cost on a one-hour meeting: decoding both tracks, cleaning and compacting the
// microphone, saving the cleaned track, de-duplication, labels and the database write, with recognition and
// speaker separation answered by scripts. Recognition pauses as long as a recogniser at 100x real time would
// take, without using a processor, so that what the job does beside it overlaps as it would; the pauses are
// taken off the job's wall time. Runs on one core and on four and prints the seconds, their share of the meeting's
// length and the real-time factor; the job's own timing lines show where the time goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/processors.hpp"
#include "bench/scratch.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/models/catalogue.hpp"
#include "core/transcribe/engines.hpp"
#include "core/transcribe/pipeline.hpp"
#include "core/transcribe/stopwatch.hpp"
#include "tests/support/echo_meeting.hpp"

namespace {

using namespace minutari;
using transcribe::whisper::Segment;

constexpr int64_t segment_ms = 4000;
// Faster than any local model recognises here, so that the job's work beside recognition is not flattered.
constexpr double recognition_realtime_factor = 100.0;

// Answers every pass after a pause with a segment every 4 s of the samples it is given, each with its own
// text, and counts the pauses' time.
class PausingRecogniser final : public transcribe::whisper::Recogniser {
 public:
  mutable double seconds_paused = 0;

  Result<std::vector<Segment>> transcribe_at_temp(const transcribe::whisper::ModelFiles&,
                                                  std::span<const float> samples, float,
                                                  const transcribe::whisper::ProgressCallback&,
                                                  const transcribe::whisper::SegmentCallback& new_segment)
      const override {
    const transcribe::Stopwatch paused;
    std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(samples.size()) / 16000.0 /
                                                              recognition_realtime_factor));
    seconds_paused += paused.seconds();
    std::vector<Segment> segments;
    const auto length_ms = static_cast<int64_t>(samples.size() / 16);
    for (int64_t start = 0; start + segment_ms <= length_ms; start += segment_ms) {
      segments.push_back({"We went through item " + std::to_string(start / segment_ms) + " of the plan today",
                          start, start + segment_ms});
      if (new_segment) new_segment(segments.back().text, start, start + segment_ms);
    }
    return segments;
  }
};

// Two speakers taking turns every 30 s.
class InstantSeparation final : public transcribe::SpeakerSeparation {
 public:
  Result<std::vector<audio::diarize::SpeakerSegment>> separate(std::vector<float> track) const override {
    std::vector<audio::diarize::SpeakerSegment> turns;
    const auto length_ms = static_cast<int64_t>(track.size() / 16);
    for (int64_t start = 0; start < length_ms; start += 30000) {
      turns.push_back({start, std::min(length_ms, start + 30000), static_cast<int32_t>((start / 30000) % 2)});
    }
    return turns;
  }
};

class UnusedCloud final : public transcribe::CloudService {
 public:
  Result<std::vector<Segment>> transcribe_chunk(http::Client&, std::string_view, std::string_view,
                                                std::span<const float>) const override {
    return fail("not in this benchmark");
  }
  Result<std::vector<std::optional<uint32_t>>> diarize_llm(std::string_view, std::string_view,
                                                           std::span<const Segment>) const override {
    return fail("not in this benchmark");
  }
};

class NoIndex final : public transcribe::SemanticIndex {
 public:
  Status index_meeting_embeddings(std::string_view) const override { return {}; }
};

// The Whisper files as sparse files at their size floors: complete as far as the model check can tell.
bool place_whisper_files() {
  for (const auto& file : models::files_of(models::whisper_models[0])) {
    auto place = models::path_for(file);
    if (!place || !std::ofstream(*place)) return false;
    std::filesystem::resize_file(*place, file.floor);
  }
  return true;
}

void TranscribeOneHourMeeting(benchmark::State& state) {
  if (!bench::pin_to(static_cast<int>(state.range(0)))) {
    state.SkipWithError("cannot pin to as many cores");
    return;
  }
  const bench::ScratchFolder scratch("minutari-pipeline-bench");
  const std::filesystem::path& folder = scratch.path();
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  log::init_logging();

  const auto mic_track = folder / "meeting.mic.opus";
  const auto sys_track = folder / "meeting.sys.opus";
  {
    const test::EchoMeeting meeting = test::make_echo_meeting(folder, 60);
    if (!audio::mono16k_f32_to_opus(meeting.microphone, mic_track) ||
        !audio::mono16k_f32_to_opus(meeting.system, sys_track)) {
      state.SkipWithError("cannot write the tracks");
      return;
    }
  }
  // The library lives for the whole process: each run has a meeting of its own.
  const std::string meeting_id = "bench-" + std::to_string(state.range(0));
  auto* database = db::try_db();
  if (!database || !place_whisper_files() ||
      !database->insert_meeting(meeting_id, 1767258000, mic_track.string(), sys_track.string(), "done")) {
    state.SkipWithError("cannot set up the library");
    return;
  }

  const PausingRecogniser recogniser;
  const InstantSeparation separation;
  const UnusedCloud cloud;
  const NoIndex index;
  double seconds = 0.0;
  for (auto _ : state) {
    const transcribe::Stopwatch time;
    if (auto job = transcribe::run_transcribe(meeting_id, {recogniser, separation, cloud, index}); !job) {
      state.SkipWithError(job.error().text().c_str());
      break;
    }
    seconds = time.seconds() - recogniser.seconds_paused;
  }

  constexpr double meeting_seconds = 3600.0;
  state.counters["seconds"] = seconds;
  state.counters["share_of_meeting_pct"] = 100.0 * seconds / meeting_seconds;
  state.counters["realtime_factor"] = meeting_seconds / seconds;
}

BENCHMARK(TranscribeOneHourMeeting)->ArgName("cores")->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
