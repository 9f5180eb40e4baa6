#include "core/transcribe/pipeline.hpp"

#include "core/api_keys.hpp"
#include "core/audio/decode.hpp"
#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/models/whisper_variants.hpp"
#include "core/settings.hpp"
#include "core/transcribe/callbacks.hpp"
#include "core/transcribe/compact_speech.hpp"
#include "core/transcribe/dedup.hpp"
#include "core/transcribe/engines.hpp"
#include "core/transcribe/fallback.hpp"
#include "core/transcribe/loop_break.hpp"
#include "core/transcribe/mic_clean.hpp"
#include "core/transcribe/openai_transcribe.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/stopwatch.hpp"

#include <algorithm>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace minutari::transcribe {
namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::pipeline";

using whisper::Segment;
using Turns = std::vector<audio::diarize::SpeakerSegment>;
// One entry per other-side segment: its speaker's index, or none.
using Labels = std::vector<std::optional<uint32_t>>;

double audio_seconds(std::span<const float> samples) {
  return static_cast<double>(samples.size()) / static_cast<double>(whisper::sample_rate);
}

void begin_track_of(std::span<const float> samples) { begin_track(samples.size() * 1000 / whisper::sample_rate); }

double realtime_factor(double audio, double elapsed) { return audio / std::max(elapsed, 0.001); }

// The local speaker separation of the other side, beside the recognitions on a thread of its own with its own
// copy of the track. The thread is detached from the start and hands its result over through a future, so a
// job that fails simply drops the future and never waits for the separation to end.
class DiarizeThread {
 public:
  struct Outcome {
    Result<Turns> turns;
    double seconds = 0;
  };

  DiarizeThread(const SpeakerSeparation& separation, std::vector<float> track) {
    std::promise<Outcome> promise;
    outcome_ = promise.get_future();
    std::thread([&separation, track = std::move(track), promise = std::move(promise)]() mutable {
      const Stopwatch time;
      Result<Turns> turns = fail("speaker separation crashed");
      try {
        turns = separation.separate(std::move(track));
      } catch (...) {
        // A crash of the separation reads as the error above; the job goes on with one label.
      }
      promise.set_value({std::move(turns), time.seconds()});
    }).detach();
  }

  Outcome join() { return outcome_.get(); }

 private:
  std::future<Outcome> outcome_;
};

Result<std::vector<float>> decode_track(const std::string& track) {
  return in_context(audio::opus_to_whisper_pcm(track), "decode " + track);
}

Status ensure_whisper_model() {
  const Stopwatch time;
  const uint8_t variant = models::active_variant();
  auto ensured = models::ensure_variant_for_use(
      variant, [](float fraction) { set_progress(std::clamp(0.05f * fraction, 0.0f, 1.0f)); });
  if (!ensured) return std::unexpected(std::move(ensured.error()).context("ensure model"));
  MINUTARI_LOG_INFO("⏱ ensure model: {:.2f}s", time.seconds());
  return {};
}

// The recognised segments and the Whisper variant that produced them (none in the cloud).
struct Pass {
  std::vector<Segment> segments;
  std::optional<uint8_t> variant;
};

// Local recognition with fallback, then loop breaking with the model of the variant that worked.
Result<Pass> recognise_locally(const whisper::Recogniser& recogniser, uint8_t variant, std::span<const float> samples,
                               const whisper::ProgressCallback& progress, const whisper::SegmentCallback& preview) {
  auto recognised = transcribe_with_fallback(recogniser, variant, samples, progress, preview);
  if (!recognised) return std::unexpected(std::move(recognised.error()));
  auto files = whisper::model_files_for(recognised->variant);
  if (!files) return std::unexpected(std::move(files.error()));
  return Pass{break_loops(recogniser, *files, samples, recognised->segments), recognised->variant};
}

Result<std::vector<Segment>> recognise_in_cloud(const CloudService& cloud, std::string_view api_key,
                                                std::string_view model, std::span<const float> samples,
                                                const openai::ChunksDone& done) {
  return openai::transcribe_in_chunks(
      api_key, samples,
      [&](http::Client& client, std::span<const float> chunk) {
        return cloud.transcribe_chunk(client, api_key, model, chunk);
      },
      done);
}

// What a job reads of the settings when it starts.
struct JobSettings {
  settings::Settings values;
  bool cloud_transcription = false;
  bool cloud_speakers = false;
  std::string api_key;
};

Result<Pass> recognise_mic(const Engines& engines, const JobSettings& job, const CompactedSpeech& speech) {
  Pass pass;
  if (job.cloud_transcription) {
    auto segments = recognise_in_cloud(engines.cloud, job.api_key, job.values.openai_transcribe_model, speech.audio,
                                       whisper::set_mic_progress);
    if (!segments) return std::unexpected(std::move(segments.error()));
    if (!segments->empty()) {
      set_segment_preview(remap_ms(speech.spans, segments->back().end_ms), segments->back().text);
    }
    pass.segments = std::move(*segments);
  } else {
    auto local = recognise_locally(engines.recogniser, models::active_variant(), speech.audio,
                                   whisper::mic_progress(), whisper::mic_preview(speech.spans));
    if (!local) return std::unexpected(std::move(local.error()));
    pass = std::move(*local);
  }
  for (auto& segment : pass.segments) {
    segment.start_ms = static_cast<int64_t>(remap_ms(speech.spans, segment.start_ms));
    segment.end_ms = static_cast<int64_t>(remap_ms(speech.spans, segment.end_ms));
  }
  return pass;
}

Result<std::vector<Segment>> recognise_other_side(const Engines& engines, const JobSettings& job,
                                                  std::optional<uint8_t> mic_variant,
                                                  std::span<const float> other_side) {
  if (job.cloud_transcription) {
    auto segments = recognise_in_cloud(engines.cloud, job.api_key, job.values.openai_transcribe_model, other_side,
                                       whisper::set_other_side_progress);
    if (segments && !segments->empty()) {
      set_segment_preview(static_cast<uint64_t>(std::max<int64_t>(0, segments->back().end_ms)),
                          segments->back().text);
    }
    return segments;
  }
  auto local = recognise_locally(engines.recogniser, mic_variant.value_or(models::active_variant()), other_side,
                                 whisper::other_side_progress(), whisper::other_side_preview());
  if (!local) return std::unexpected(std::move(local.error()));
  return std::move(local->segments);
}

Labels labels_from_separation(DiarizeThread& thread, const std::vector<Segment>& segments) {
  auto outcome = thread.join();
  if (!outcome.turns) {
    MINUTARI_LOG_WARN("diarize sys failed: {}, falling back to single Other label", outcome.turns.error().text());
    return Labels(segments.size());
  }
  MINUTARI_LOG_INFO("⏱ diarize sys: {:.2f}s (overlapped with whisper)", outcome.seconds);
  std::vector<std::pair<int64_t, int64_t>> times;
  times.reserve(segments.size());
  for (const auto& segment : segments) times.emplace_back(segment.start_ms, segment.end_ms);
  Labels labels;
  for (const auto speaker : audio::diarize::speaker_for_each(times, *outcome.turns)) {
    labels.push_back(speaker && *speaker >= 0 ? std::optional<uint32_t>(static_cast<uint32_t>(*speaker))
                                              : std::nullopt);
  }
  return labels;
}

Labels labels_from_cloud(const CloudService& cloud, const JobSettings& job, const std::vector<Segment>& segments) {
  const Stopwatch time;
  auto labels = cloud.diarize_llm(job.api_key, job.values.openai_model, segments);
  if (!labels) {
    MINUTARI_LOG_WARN("openai llm diarize failed: {}", labels.error().text());
    return Labels(segments.size());
  }
  MINUTARI_LOG_INFO("⏱ diarize sys (openai llm): {:.2f}s", time.seconds());
  return std::move(*labels);
}

std::string speaker_label(const Labels& labels, std::size_t segment) {
  if (segment >= labels.size() || !labels[segment]) return "Other";
  return "Speaker " + std::to_string(static_cast<uint64_t>(*labels[segment]) + 1);
}

std::vector<db::NewSegment> transcript_rows(const std::vector<Segment>& mic, const std::vector<Segment>& other_side,
                                            const Labels& labels) {
  std::vector<db::NewSegment> rows;
  rows.reserve(mic.size() + other_side.size());
  for (const auto& segment : mic) rows.push_back({segment.start_ms, segment.end_ms, "Me", segment.text});
  for (std::size_t i = 0; i < other_side.size(); ++i) {
    rows.push_back({other_side[i].start_ms, other_side[i].end_ms, speaker_label(labels, i), other_side[i].text});
  }
  return rows;
}

Status write_transcript(std::string_view meeting_id, const std::vector<Segment>& mic,
                        const std::vector<Segment>& other_side, const Labels& labels) {
  auto* database = db::try_db();
  if (!database) return fail("db unavailable for writing segments");
  const Stopwatch time;
  auto replaced = database->replace_transcript(meeting_id, transcript_rows(mic, other_side, labels));
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  if (*replaced > 0) MINUTARI_LOG_INFO("re-transcribe: cleared {} old segments for {}", *replaced, meeting_id);
  MINUTARI_LOG_INFO("⏱ write db: {:.2f}s ({} mic + {} sys segments for {})", time.seconds(), mic.size(),
                    other_side.size(), meeting_id);
  return {};
}

void index_for_semantic_search(const SemanticIndex& index, std::string_view meeting_id) {
  if (!settings::current().semantic_search_enabled) return;
  const Stopwatch time;
  if (auto indexed = index.index_meeting_embeddings(meeting_id); !indexed) {
    MINUTARI_LOG_WARN("semantic index skipped for {}: {}", meeting_id, indexed.error().text());
    return;
  }
  MINUTARI_LOG_INFO("⏱ semantic index: {:.2f}s for {}", time.seconds(), meeting_id);
}

}  // namespace

Status run_transcribe(std::string_view meeting_id) { return run_transcribe(meeting_id, production_engines()); }

Status run_transcribe(std::string_view meeting_id, const Engines& engines) {
  auto* database = db::try_db();
  if (!database) return fail("db unavailable");
  MINUTARI_TRY_CTX(meeting, database->get_meeting(meeting_id), "get meeting");
  if (!meeting) return fail("meeting not found: " + std::string(meeting_id));
  const Stopwatch job_time;

  JobSettings job{.values = settings::current()};
  job.cloud_transcription = job.values.transcription_backend == settings::TranscriptionBackend::openai;
  job.cloud_speakers = job.values.diarization_backend == settings::DiarizationBackend::openai;
  job.api_key = settings::get_api_key("openai").value_or("");

  set_stage(stage_preparing);
  set_progress(0.0f);
  if (!job.cloud_transcription) {
    if (auto ensured = ensure_whisper_model(); !ensured) return ensured;
  }

  set_progress(0.05f);
  set_stage(stage_decoding);
  const Stopwatch decode_time;
  // The two tracks decode at once, each on a core of its own.
  auto mic_decoding = std::async(std::launch::async, [&] { return decode_track(meeting->mic_path); });
  auto decoded_other_side = decode_track(meeting->sys_path);
  set_progress(0.07f);
  auto decoded_mic = mic_decoding.get();
  if (!decoded_mic) return std::unexpected(std::move(decoded_mic.error()));
  if (!decoded_other_side) return std::unexpected(std::move(decoded_other_side.error()));
  const std::vector<float> mic = std::move(*decoded_mic);
  const std::vector<float> other_side = std::move(*decoded_other_side);
  MINUTARI_LOG_INFO("⏱ decode mic+sys: {:.2f}s (mic {:.0f}s + sys {:.0f}s of audio)", decode_time.seconds(),
                    audio_seconds(mic), audio_seconds(other_side));

  set_progress(0.09f);
  std::optional<DiarizeThread> diarize_thread;
  if (!job.cloud_speakers) diarize_thread.emplace(engines.speakers, other_side);

  auto prepared = prepare_mic_track(mic, other_side);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  // Written beside the recognitions, which only read it; the job waits for it before it ends, whatever way.
  auto cleaned_saving = std::async(std::launch::async, [&] { save_cleaned_track(*prepared, meeting->mic_path); });
  set_progress(0.1f);
  set_stage(stage_recognising_mic);
  begin_track_of(prepared->samples);
  const CompactedSpeech speech = compact_speech(prepared->samples);

  const Stopwatch mic_time;
  auto mic_pass = recognise_mic(engines, job, speech);
  if (!mic_pass) return std::unexpected(std::move(mic_pass.error()));
  const double mic_seconds = mic_time.seconds();
  MINUTARI_LOG_INFO("⏱ whisper mic: {:.2f}s (speech {:.0f}s of {:.0f}s, {:.1f}x realtime)", mic_seconds,
                    audio_seconds(speech.audio), audio_seconds(mic), realtime_factor(audio_seconds(mic), mic_seconds));

  set_progress(0.55f);
  set_stage(stage_recognising_other);
  begin_track_of(other_side);
  const Stopwatch other_time;
  auto other_segments = recognise_other_side(engines, job, mic_pass->variant, other_side);
  if (!other_segments) return std::unexpected(std::move(other_segments.error()));
  const double other_seconds = other_time.seconds();
  MINUTARI_LOG_INFO("⏱ whisper sys: {:.2f}s ({:.1f}x realtime)", other_seconds,
                    realtime_factor(audio_seconds(other_side), other_seconds));

  set_progress(1.0f);
  const auto mic_segments = dedupe_segments(mic_pass->segments);
  const auto sys_segments = dedupe_segments(*other_segments);

  set_stage(stage_labelling_speakers);
  const Labels labels = diarize_thread ? labels_from_separation(*diarize_thread, sys_segments)
                                       : labels_from_cloud(engines.cloud, job, sys_segments);

  set_stage(stage_writing);
  if (auto written = write_transcript(meeting_id, mic_segments, sys_segments, labels); !written) return written;
  index_for_semantic_search(engines.semantic_index, meeting_id);

  set_progress(1.0f);
  MINUTARI_LOG_INFO("⏱ TOTAL transcribe job for {}: {:.2f}s", meeting_id, job_time.seconds());
  return {};
}

}  // namespace minutari::transcribe
