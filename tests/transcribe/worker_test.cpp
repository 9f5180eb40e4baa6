#include "core/api_keys.hpp"
#include "core/capture/mic.hpp"
#include "core/interface/transcription.hpp"
#include "core/settings.hpp"
#include "core/db/db.hpp"
#include "core/transcribe/pending_work.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/whisper.hpp"
#include "core/transcribe/worker.hpp"

#include "tests/support/env.hpp"
#include "tests/support/gate.hpp"
#include "tests/support/process.hpp"
#include "tests/support/process_library.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/scripted_summaries.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/thread_priorities.hpp"
#include "tests/support/tiny_whisper.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <latch>
#include <map>
#include <sched.h>
#include <thread>

namespace minutari::test {
namespace {

using namespace transcribe;
using settings::DiarizationBackend, settings::QwenModel, settings::SummaryBackend, settings::TranscriptionBackend;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;

constexpr std::string_view busy =
    "this meeting is already being transcribed or summarized — wait for it to finish";

// Transcription bodies scripted per meeting: a job may wait at a gate, move the progress and fail.
class ScriptedTranscriptions {
 public:
  struct Script {
    std::shared_ptr<Gate> gate;
    float progress = 0.0f;
    std::optional<Error> error;
  };

  void script(const std::string& meeting_id, Script script) {
    std::lock_guard lock(mutex_);
    scripts_[meeting_id] = std::move(script);
  }
  std::vector<std::string> ran() const {
    std::lock_guard lock(mutex_);
    return ran_;
  }

  Status run(const std::string& meeting_id) {
    Script script;
    {
      std::lock_guard lock(mutex_);
      ran_.push_back(meeting_id);
      script = scripts_[meeting_id];
    }
    if (script.gate) script.gate->pass();
    set_progress(script.progress);
    if (script.error) return std::unexpected(*script.error);
    return {};
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Script> scripts_;
  std::vector<std::string> ran_;
};

// The process's worker with scripted jobs, the settings' defaults in the process's library and no API keys.
class Worker : public ::testing::Test {
 protected:
  void SetUp() override {
    configure([](settings::Settings&) {});
    for (const auto* provider : {"openai", "anthropic"}) settings::set_api_key(provider, "");
    set_jobs({.transcribe = [t = transcriptions](const std::string& id) { return t->run(id); },
              .summaries = summaries});
  }

  // Failure messages written while the log was captured go to standard error with it.
  void TearDown() override {
    if (HasFailure()) std::cerr << out.text();
  }

  void configure(const std::function<void(settings::Settings&)>& change) {
    settings::Settings chosen;
    change(chosen);
    ASSERT_TRUE(settings::save(chosen));
  }

  // Waits until the worker has ended the job of `meeting_id` and nothing waits behind it.
  static bool ended(const std::string& meeting_id) {
    return wait_until([&] {
      const auto s = stage();
      return current_meeting() == meeting_id && (s == stage_done || s == stage_failed) &&
             !meeting_in_pipeline(meeting_id) && interface::transcribe_queue_depth() == 0;
    });
  }
  static bool running(const std::string& meeting_id, uint8_t expected_stage) {
    return wait_until([&] { return current_meeting() == meeting_id && stage() == expected_stage; });
  }

  ProcessLibrary library;
  TempDir data;
  ScopedEnv filter{"MINUTARI_LOG", std::nullopt};
  ScopedEnv no_colour{"NO_COLOR", "1"};
  CapturedStdout out;
  std::shared_ptr<ScriptedTranscriptions> transcriptions = std::make_shared<ScriptedTranscriptions>();
  std::shared_ptr<ScriptedSummaries> summaries = std::make_shared<ScriptedSummaries>();
};

struct QueueingCase {
  std::string name;
  bool summary = false;
  std::string meeting_id;
  std::function<void(settings::Settings&)> settings;
  std::vector<std::string> keys;
  // How the refusal begins (all of it, for the refusals that are all ours); empty when the job is queued.
  std::string refusal;
};

TEST_F(Worker, QueueingIsRefusedInOrderWithTheseTexts) {
  const auto none = [](settings::Settings&) {};
  const auto cloud_transcription = [](settings::Settings& s) {
    s.transcription_backend = TranscriptionBackend::openai;
  };
  const auto cloud_speakers = [](settings::Settings& s) { s.diarization_backend = DiarizationBackend::openai; };
  const auto summaries_by = [](SummaryBackend backend) {
    return [backend](settings::Settings& s) {
      s.summary_backend = backend;
      s.qwen_model = QwenModel::large7_b;
    };
  };
  const std::string openai_off = "OpenAI API key not set — open Settings";
  const std::vector<QueueingCase> cases = {
      {"empty id before the keys", false, "", cloud_transcription, {}, "empty meeting id"},
      {"local transcription", false, "t-local", none, {}, ""},
      {"cloud transcription without key", false, "t-1", cloud_transcription, {}, openai_off},
      {"cloud speakers without key", false, "t-2", cloud_speakers, {}, openai_off},
      {"cloud speakers with key", false, "t-cloud", cloud_speakers, {"openai"}, ""},
      {"empty id before the back end", true, "", summaries_by(SummaryBackend::disabled), {}, "empty meeting id"},
      {"summaries off", true, "s-1", summaries_by(SummaryBackend::disabled), {"openai", "anthropic"},
       "summarization is off — pick a backend in Settings first"},
      {"local model not ready", true, "s-2",
       [](settings::Settings& s) {
         s.summary_backend = SummaryBackend::local;
         s.qwen_model = QwenModel::medium3_b;
       },
       {}, "Local model not downloaded yet — open Settings and click Download"},
      {"local model ready", true, "s-local", summaries_by(SummaryBackend::local), {}, ""},
      {"anthropic without key", true, "s-3", summaries_by(SummaryBackend::anthropic), {"openai"},
       "Anthropic API key not set — open Settings"},
      {"anthropic with key", true, "s-anthropic", summaries_by(SummaryBackend::anthropic), {"anthropic"}, ""},
      {"openai without key", true, "s-4", summaries_by(SummaryBackend::openai), {"anthropic"}, openai_off},
      {"openai with key", true, "s-openai", summaries_by(SummaryBackend::openai), {"openai"}, ""},
      // The address is what is wrong, not the missing model; curl's own words follow the prefix.
      {"local server unreachable and without model", true, "s-5",
       [](settings::Settings& s) {
         s.summary_backend = SummaryBackend::local_server;
         s.local_server_url = "http://127.0.0.1:1/v1";
         s.local_server_model.clear();
       },
       {}, "Local server at http://127.0.0.1:1/v1: GET http://127.0.0.1:1/v1/models: Couldn't connect to server"},
      {"local server with model", true, "s-server",
       [](settings::Settings& s) {
         s.summary_backend = SummaryBackend::local_server;
         s.local_server_model = "llama3";
       },
       {}, ""},
  };
  summaries->ready_variant = QwenModel::large7_b;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.settings);
    for (const auto* provider : {"openai", "anthropic"}) settings::set_api_key(provider, "");
    for (const auto& provider : c.keys) settings::set_api_key(provider, "sk-test");
    const auto stage_before = stage();
    const auto ran_before = transcriptions->ran().size() + summaries->calls().size();

    const auto result = c.summary ? interface::library_summarize(c.meeting_id)
                                  : interface::transcribe_meeting(c.meeting_id);

    if (!c.refusal.empty()) {
      EXPECT_FALSE(result.ok);
      EXPECT_TRUE(result.message.starts_with(c.refusal)) << result.message;
      EXPECT_EQ(interface::transcribe_queue_depth(), 0u);
      EXPECT_EQ(stage(), stage_before);
      EXPECT_EQ(transcriptions->ran().size() + summaries->calls().size(), ran_before);
      continue;
    }
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, "");
    EXPECT_TRUE(ended(c.meeting_id));
    EXPECT_EQ(stage(), stage_done);
  }
  EXPECT_THAT(transcriptions->ran(), ElementsAre("t-local", "t-cloud"));
  EXPECT_THAT(summaries->calls(),
              ElementsAre("summary s-local", "speakers s-local", "categories s-local", "summary s-anthropic",
                          "speakers s-anthropic", "categories s-anthropic", "summary s-openai",
                          "speakers s-openai", "categories s-openai", "summary s-server", "speakers s-server",
                          "categories s-server"));
}

TEST_F(Worker, MeetingWaitingOrRunningIsRefusedAsEitherKindOfJob) {
  configure([](settings::Settings& s) { s.summary_backend = SummaryBackend::anthropic; });
  settings::set_api_key("anthropic", "sk-test");
  const auto gate = std::make_shared<Gate>();
  transcriptions->script("a", {.gate = gate});

  ASSERT_TRUE(transcribe_meeting("a"));
  ASSERT_TRUE(running("a", stage_preparing));
  EXPECT_EQ(interface::transcribe_queue_depth(), 0u) << "the running job is not waiting";
  ASSERT_TRUE(transcribe_meeting("b"));
  ASSERT_TRUE(summarize_meeting("c"));
  EXPECT_EQ(interface::transcribe_queue_depth(), 2u);

  for (const std::string id : {"a", "b", "c"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(meeting_in_pipeline(id));
    EXPECT_EQ(transcribe_meeting(id).error().text(), busy);
    EXPECT_EQ(summarize_meeting(id).error().text(), busy);
  }
  EXPECT_FALSE(meeting_in_pipeline("d"));
  EXPECT_EQ(interface::transcribe_queue_depth(), 2u);

  gate->open();
  ASSERT_TRUE(ended("c"));
  EXPECT_THAT(transcriptions->ran(), ElementsAre("a", "b"));
  EXPECT_THAT(summaries->calls(), ElementsAre("summary c", "speakers c", "categories c"));

  // Ended, though still the current meeting: it may be queued again.
  EXPECT_TRUE(summarize_meeting("c"));
  ASSERT_TRUE(ended("c"));
  EXPECT_EQ(summaries->calls().size(), 6u);
}

TEST_F(Worker, ConcurrentQueueingOfOneMeetingQueuesItOnce) {
  configure([](settings::Settings& s) { s.summary_backend = SummaryBackend::anthropic; });
  settings::set_api_key("anthropic", "sk-test");
  const auto gate = std::make_shared<Gate>();
  transcriptions->script("holder", {.gate = gate});
  ASSERT_TRUE(transcribe_meeting("holder"));

  // The window between the check and the append is short: many rounds give a race many chances.
  constexpr int rounds = 200, callers = 8;
  for (int round = 0; round < rounds; ++round) {
    const auto meeting_id = "contested-" + std::to_string(round);
    std::latch start(callers);
    std::vector<Status> results(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        results[i] = i % 2 == 0 ? transcribe_meeting(meeting_id) : summarize_meeting(meeting_id);
      });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(std::ranges::count_if(results, [](const Status& r) { return r.has_value(); }), 1) << meeting_id;
    for (const auto& r : results) {
      if (!r) {
        EXPECT_EQ(r.error().text(), busy);
      }
    }
  }
  EXPECT_EQ(interface::transcribe_queue_depth(), static_cast<uint64_t>(rounds));
  gate->open();
  ASSERT_TRUE(ended("contested-" + std::to_string(rounds - 1)));
}

TEST_F(Worker, FailedJobIsRecordedAndTheNextJobStillRuns) {
  transcriptions->script("bad", {.progress = 0.3f, .error = Error("no such file").context("decode /x/a.opus")});

  ASSERT_TRUE(transcribe_meeting("bad"));
  ASSERT_TRUE(ended("bad"));
  EXPECT_EQ(stage(), stage_failed);
  EXPECT_EQ(last_error(), "decode /x/a.opus: no such file");
  EXPECT_FLOAT_EQ(progress(), 0.3f);

  // A failing job with another behind it: the worker goes on, and the new job clears the old error.
  const auto gate = std::make_shared<Gate>();
  transcriptions->script("bad", {.gate = gate, .error = Error("out of memory")});
  transcriptions->script("good", {.progress = 0.6f});
  ASSERT_TRUE(transcribe_meeting("bad"));
  ASSERT_TRUE(transcribe_meeting("good"));
  gate->open();
  ASSERT_TRUE(ended("good"));
  EXPECT_EQ(stage(), stage_done);
  EXPECT_EQ(last_error(), "");
  EXPECT_EQ(progress(), 1.0f);
  EXPECT_THAT(transcriptions->ran(), ElementsAre("bad", "bad", "good"));

  const auto log = out.text();
  EXPECT_THAT(log, HasSubstr(" INFO minutari_core::transcribe::worker: transcribe queued: meeting=bad depth=1\n"));
  EXPECT_THAT(log, HasSubstr("ERROR minutari_core::transcribe::worker: transcription of bad failed: decode /x/a.opus: no such file\n"));
  EXPECT_THAT(log, HasSubstr("ERROR minutari_core::transcribe::worker: transcription of bad failed: out of memory\n"));
  EXPECT_THAT(log,
              HasSubstr(" INFO minutari_core::transcribe::worker: worker done: meeting=good summary_only=false\n"));
}

TEST_F(Worker, SummaryJobRunsUnderItsOwnStageWithThePlainIdentifier) {
  configure([](settings::Settings& s) { s.summary_backend = SummaryBackend::anthropic; });
  settings::set_api_key("anthropic", "sk-test");
  summaries->gate = std::make_shared<Gate>();
  summaries->fractions = {1.0f};

  ASSERT_TRUE(summarize_meeting("sum"));
  ASSERT_TRUE(running("sum", stage_summary));
  EXPECT_EQ(last_error(), "");
  summaries->gate->open();
  ASSERT_TRUE(ended("sum"));
  EXPECT_EQ(stage(), stage_done);
  EXPECT_THAT(summaries->progress_seen(), ElementsAre(FloatEq(0.8f), FloatEq(0.9f), FloatEq(1.0f)));
  EXPECT_THAT(out.text(), HasSubstr("worker done: meeting=sum summary_only=true\n"));
  EXPECT_THAT(out.text(), ::testing::Not(HasSubstr("transcribe queued")));
}

TEST_F(Worker, TheBuildsSummaryFailsTheJobWithItsCause) {
  configure([](settings::Settings& s) { s.summary_backend = SummaryBackend::anthropic; });
  settings::set_api_key("anthropic", "sk-test");
  set_jobs({.transcribe = {}, .summaries = summarize::services()});

  ASSERT_TRUE(summarize_meeting("plain"));
  ASSERT_TRUE(ended("plain"));
  EXPECT_EQ(stage(), stage_failed);
  EXPECT_EQ(last_error(), "meeting has no segments to summarize");
}

// What an earlier run left in the library: a transcription queued, a summary running, and a transcription
// that had ended before its follow-up was made. They come back in that order; their ends are kept.
TEST_F(Worker, WorkTheProcessEndedWithIsTakenUpAgainInItsOrder) {
  configure([](settings::Settings& s) { s.summary_backend = SummaryBackend::anthropic; });
  settings::set_api_key("anthropic", "sk-test");
  db::Db* db = &library.database();
  for (const char* id : {"queued", "summarising", "transcribed", "broken"}) ASSERT_TRUE(library.add_meeting(id, 1, "m", "s"));
  ASSERT_TRUE(db->add_pending_job("queued", db::pending_kind::transcribe));
  ASSERT_TRUE(db->add_pending_job("summarising", db::pending_kind::summary));
  ASSERT_TRUE(db->add_pending_job("transcribed", db::pending_kind::follow_up));
  ASSERT_TRUE(db->add_pending_job("broken", db::pending_kind::transcribe));
  transcriptions->script("broken", {.error = Error("model file is corrupt")});

  EXPECT_THAT(resume_interrupted_work(), ElementsAre("transcribed"));
  ASSERT_TRUE(ended("broken"));
  EXPECT_THAT(transcriptions->ran(), ElementsAre("queued", "broken"));
  EXPECT_THAT(summaries->calls(), ::testing::Contains(HasSubstr("summarising")));

  // What is left: the follow-ups of the two finished transcriptions; the failure is the meeting's, which,
  // with no Whisper model on disk here, waits for one.
  const auto left = [&] {
    std::vector<std::string> jobs;
    for (const auto& job : db->pending_jobs().value_or(std::vector<db::PendingJob>{})) jobs.push_back(job.meeting_id + ":" + job.kind);
    return jobs;
  };
  EXPECT_THAT(left(), ElementsAre("transcribed:follow_up", "queued:follow_up", "broken:model_wait"));
  EXPECT_EQ(db->meeting_notes("broken")->transcribe_error, "model file is corrupt");
  EXPECT_EQ(interface::library_transcribe_error("broken"), "model file is corrupt");
  follow_up_done("transcribed");
  follow_up_done("queued");
  EXPECT_THAT(left(), ElementsAre("broken:model_wait"));

  // A transcription that succeeds clears the failure it had, and its wait.
  transcriptions->script("broken", {});
  ASSERT_TRUE(transcribe_meeting("broken"));
  ASSERT_TRUE(ended("broken"));
  EXPECT_EQ(interface::library_transcribe_error("broken"), "");
  EXPECT_THAT(left(), ElementsAre("broken:follow_up"));
}

TEST_F(Worker, AJobAndEveryThreadItsEngineStartsRunAsBatchWork) {
  TempDir models;
  const auto model = write_tiny_whisper_model(models.path());
  std::vector<float> samples(3 * whisper::sample_rate);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * std::sin(static_cast<float>(i) * 0.05f);
  std::optional<ThreadPriority> job;
  std::map<pid_t, ThreadPriority> engine_threads;
  set_jobs({.transcribe =
                [&](const std::string&) -> Status {
                  job = own_priority();
                  const auto before = thread_priorities();
                  // Asked for while the engine, and with it the runtime's thread pool, is open.
                  const auto look = [&](int) {
                    for (const auto& [thread, priority] : thread_priorities()) {
                      if (!before.contains(thread)) engine_threads[thread] = priority;
                    }
                  };
                  auto pass = whisper::transcribe_spread(model, samples, 0.0f, {4, 1}, look, nullptr);
                  if (!pass) return std::unexpected(pass.error());
                  return {};
                },
            .summaries = summaries});

  ASSERT_TRUE(transcribe_meeting("m"));
  ASSERT_TRUE(ended("m"));
  ASSERT_EQ(stage(), stage_done) << last_error();
  EXPECT_EQ(job, batch_work());
  EXPECT_FALSE(engine_threads.empty());
  for (const auto& [thread, priority] : engine_threads) EXPECT_EQ(priority, batch_work()) << "thread " << thread;
}

TEST_F(Worker, AJobYieldsToARecordingRunningAsItBeginsOrStartedDuringIt) {
  SineSource sine(unique_name("Worker Call Mic"));
  auto& mic = capture::recorder();
  const auto selected_before = mic.selected();
  ASSERT_TRUE(mic.set_selected(sine.description()));
  std::mutex lock;
  std::map<std::string, ThreadPriority> at_start, at_end;
  std::latch reached(1);
  const auto gate = std::make_shared<Gate>();
  set_jobs({.transcribe =
                [&](const std::string& id) -> Status {
                  {
                    const std::lock_guard guard(lock);
                    at_start[id] = own_priority();
                  }
                  if (id == "before") {
                    reached.count_down();
                    gate->pass();
                  }
                  const std::lock_guard guard(lock);
                  at_end[id] = own_priority();
                  return {};
                },
            .summaries = summaries});

  ASSERT_TRUE(transcribe_meeting("before"));
  reached.wait();
  ASSERT_TRUE(mic.start(data / "mic.wav"));
  gate->open();
  ASSERT_TRUE(ended("before"));
  ASSERT_TRUE(transcribe_meeting("during"));
  ASSERT_TRUE(ended("during"));
  ASSERT_TRUE(mic.stop());
  ASSERT_TRUE(mic.set_selected(selected_before));
  // Idle is for the recording only: the next job is batch work again.
  ASSERT_TRUE(transcribe_meeting("after"));
  ASSERT_TRUE(ended("after"));

  const std::lock_guard guard(lock);
  EXPECT_EQ(at_start["before"], batch_work());
  EXPECT_EQ(at_end["before"].policy, SCHED_IDLE);
  EXPECT_EQ(at_start["during"].policy, SCHED_IDLE);
  EXPECT_EQ(at_start["after"], batch_work());
}

TEST(WorkerStart, ThreadThatCannotStartFailsTheCallAndTheNextCallRetries) {
  TempDir data;
  const auto run = run_process({std::string(MINUTARI_PROBE_DIR) + "/worker_start_probe"},
                               {{"XDG_DATA_HOME", data.path().string()}, {"NO_COLOR", "1"}, {"MINUTARI_LOG", {}}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("first: start transcribe worker: Resource temporarily unavailable\ndepth: 0\n"));
  EXPECT_THAT(run.out, HasSubstr("transcribe worker started\n"));
  EXPECT_THAT(run.out, HasSubstr("second: ok\n"));
  EXPECT_THAT(run.out, HasSubstr("ran: m-1\n"));
}

}  // namespace
}  // namespace minutari::test
