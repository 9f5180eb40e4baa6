#include "core/transcribe/worker.hpp"

#include "core/api_keys.hpp"
#include "core/capture/background_job.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/summarize/cloud.hpp"
#include "core/summarize/selection.hpp"
#include "core/transcribe/model_wait.hpp"
#include "core/transcribe/pending_work.hpp"
#include "core/transcribe/pipeline.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/summary_job.hpp"

#include <pthread.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace minutari::transcribe {
namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::worker";

constexpr std::string_view busy_message =
    "this meeting is already being transcribed or summarized — wait for it to finish";

Jobs production_jobs() {
  return {
      .transcribe = [](const std::string& meeting_id) { return run_transcribe(meeting_id); },
      .summaries = summarize::services(),
  };
}

Status check_openai_key_for_transcription() {
  using settings::DiarizationBackend, settings::TranscriptionBackend;
  const auto s = settings::current();
  const bool needs_key = s.transcription_backend == TranscriptionBackend::openai ||
                         s.diarization_backend == DiarizationBackend::openai;
  if (needs_key && !settings::has_api_key("openai")) return fail("OpenAI API key not set — open Settings");
  return {};
}

Status check_summary_backend() {
  using settings::SummaryBackend;
  switch (settings::current().summary_backend) {
    case SummaryBackend::disabled:
      return fail("summarization is off — pick a backend in Settings first");
    case SummaryBackend::local: {
      const auto variant = settings::current().qwen_model;
      if (QUEUE().jobs().summaries->variant_status(variant) != summarize::ModelState::ready) {
        return fail("Local model not downloaded yet — open Settings and click Download");
      }
      return {};
    }
    case SummaryBackend::anthropic:
      if (!settings::has_api_key("anthropic")) return fail("Anthropic API key not set — open Settings");
      return {};
    case SummaryBackend::openai:
      if (!settings::has_api_key("openai")) return fail("OpenAI API key not set — open Settings");
      return {};
    case SummaryBackend::local_server: {
      const auto chosen = settings::current();
      if (!chosen.local_server_model.empty()) return {};
      // Without a model the server was never reached; an address that cannot be reached is the cause to name.
      if (auto models = summarize::cloud::list_server_models(chosen.local_server_url); !models) {
        return fail(summarize::service_name(chosen) + ": " + models.error().text() + " — check the address in Settings");
      }
      return fail("no model selected for the local server — pick one in Settings");
    }
  }
  return {};
}

// The checks every queueing call ends with: not already queued or running, the worker up, then the append,
// which checks for a duplicate again in the same hold of the queue's lock as it appends.
Result<std::size_t> add_job(std::string entry, std::string_view meeting_id, bool summary_only) {
  if (meeting_in_pipeline(meeting_id)) return fail(std::string(busy_message));
  if (auto started = ensure_worker_started(); !started) return std::unexpected(std::move(started.error()));
  // Kept before the worker can take the job up, so that its end always finds it.
  const auto depth = QUEUE().add_unless_present(std::move(entry), meeting_id,
                                                [&] { remember_job(meeting_id, summary_only); });
  if (!depth) return fail(std::string(busy_message));
  return *depth;
}

Status run_job_here(const Job& job) {
  try {
    if (job.summary_only) return run_summarize_only(job.meeting_id, *job.jobs.summaries);
    return job.jobs.transcribe(job.meeting_id);
  } catch (const std::exception& e) {
    // A job must not take the worker, and with it the process, down.
    return fail(e.what());
  }
}

// Each job on a thread of its own, lowered to background work before it starts anything: the priority depends
// on whether a recording runs as the job begins, and a thread moved to idle cannot come back for the next job.
Status run_job(const Job& job) {
  Status outcome = fail("the job did not run");
  try {
    const std::jthread job_thread([&] {
      pthread_setname_np(pthread_self(), "transcribe job");
      capture::enter_background();
      outcome = run_job_here(job);
    });
  } catch (const std::system_error& e) {
    return std::unexpected(Error(e.code().message()).context("start job thread"));
  }
  return outcome;
}

void worker_loop() {
  pthread_setname_np(pthread_self(), "transcribe");
  for (;;) {
    const auto job = QUEUE().take();
    begin_job(job.summary_only ? stage_summary : stage_preparing, job.meeting_id);
    set_progress(0.0f);

    const auto outcome = run_job(job);
    const bool waits_for_model = !outcome && !job.summary_only && model_missing();
    job_ended(job, outcome, waits_for_model);
    // Ended before the end state is written, so that whoever sees the job done can queue the meeting again.
    QUEUE().end_running();
    if (!outcome) {
      const auto message = outcome.error().text();
      MINUTARI_LOG_ERROR("{} of {} failed: {}", job.summary_only ? "summary" : "transcription", job.meeting_id, message);
      fail_job(message);
      if (waits_for_model) wait_for_model(job.meeting_id);
      continue;
    }
    // Logged before the end state, as a failure is, so that whoever sees the job done finds its line in the log.
    MINUTARI_LOG_INFO("worker done: meeting={} summary_only={}", job.meeting_id, job.summary_only);
    set_stage(stage_done);
    set_progress(1.0f);
  }
}

}  // namespace

JobQueue& QUEUE() {
  // Never destroyed: the detached worker waits on it while the process exits.
  static auto* queue = new JobQueue(production_jobs());
  return *queue;
}

Status transcribe_meeting(std::string_view meeting_id) {
  if (meeting_id.empty()) return fail("empty meeting id");
  if (auto keys = check_openai_key_for_transcription(); !keys) return keys;
  const auto depth = add_job(std::string(meeting_id), meeting_id, false);
  if (!depth) return std::unexpected(depth.error());
  MINUTARI_LOG_INFO("transcribe queued: meeting={} depth={}", meeting_id, *depth);
  return {};
}

Status summarize_meeting(std::string_view meeting_id) {
  if (meeting_id.empty()) return fail("empty meeting id");
  if (auto backend = check_summary_backend(); !backend) return backend;
  if (auto added = add_job(summary_entry(meeting_id), meeting_id, true); !added) {
    return std::unexpected(std::move(added.error()));
  }
  return {};
}

bool meeting_in_pipeline(std::string_view meeting_id) { return QUEUE().contains(meeting_id); }

Status ensure_worker_started() {
  log::init_logging();
  static std::atomic<bool> started{false};
  if (started.load(std::memory_order_acquire)) return {};
  static std::mutex starting;
  std::lock_guard lock(starting);
  if (started.load(std::memory_order_relaxed)) return {};
  try {
    std::thread(worker_loop).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(Error(e.code().message()).context("start transcribe worker"));
  }
  started.store(true, std::memory_order_release);
  MINUTARI_LOG_INFO("transcribe worker started");
  return {};
}

void set_jobs(Jobs jobs) { QUEUE().set_jobs(std::move(jobs)); }

}  // namespace minutari::transcribe
