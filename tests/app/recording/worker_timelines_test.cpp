// The follow-up of processing against the stand-in core's worker, moved step by step between polls: which
// job ends are seen, what kind of job they were, and what the controller does after each.
#include "app/bridge/CoreValues.h"
#include "app/library/VideoNameReading.h"
#include "app/recording/RecordingController.h"
#include "app/shell/ControllerState.h"
#include "app/shell/PopoverFooters.h"
#include "app/shell/RecordingPopover.h"
#include "app/support/AppEvents.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/ManualClock.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/Wait.h"
#include "tests/support/gate.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMap>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

// The stand-in core with meetings "A" and "B" saved, a controller on a clock the test moves, and the
// "VideoNamesUpdated" count of each meeting.
class Timeline {
 public:
  Timeline() {
    for (const char* id : {"A", "B"}) {
      MeetingFfi meeting;
      meeting.id = id;
      meeting.status = "done";
      core.addMeeting(meeting);
    }
    QObject::connect(&AppEvents::instance(), &AppEvents::videoNamesUpdated, &controller,
                     [this](const QString& meetingID) { ++namesUpdated[meetingID]; });
  }

  // Steps separated by spaces: "qA" queues meeting A's transcription (and starts the poll if none runs),
  // "start" starts the next job, "take" and "begin" do so in two halves, "s<code>" sets the stage,
  // "finish", "fail", and "poll" is one tick of the poll.
  void play(const QString& steps) {
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (step.startsWith(QLatin1Char('q'))) {
        ASSERT_TRUE(takeResult(ffi::transcribe_meeting(step.mid(1).toStdString())).ok) << step.toStdString();
        if (!controller.processing().isTranscribePolling()) controller.processing().startTranscribePolling();
      } else if (step == QStringLiteral("start")) {
        core.startNextJob();
      } else if (step == QStringLiteral("take")) {
        core.takeNextJob();
      } else if (step == QStringLiteral("begin")) {
        core.beginTakenJob();
      } else if (step.startsWith(QLatin1Char('s'))) {
        core.setStage(static_cast<uint8_t>(step.mid(1).toInt()), 0.5F);
      } else if (step == QStringLiteral("finish")) {
        core.finishJob();
      } else if (step == QStringLiteral("fail")) {
        core.failJob("decoder broke");
      } else if (step == QStringLiteral("poll")) {
        clock->fire(500ms);
        settle();
      } else {
        FAIL() << "unknown step " << step.toStdString();
      }
    }
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  fake::FakeCore core;
  std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
  RecordingController controller{{.clock = clock}};
  QMap<QString, int> namesUpdated;
};

TEST(WorkerTimeline, EachJobEndIsSeenOnceAndOnlyATranscriptionAsksForASummary) {
  struct Row {
    const char* name;
    const char* steps;
    QMap<QString, int> namesUpdated;
    std::size_t summaryRequests;
    bool stillPolling;
  };
  const Row rows[] = {
      {"worker goes straight from A to B", "qA qB start s3 poll finish start s3 poll finish poll poll",
       {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}}, 2, true},
      {"A again with no poll between its jobs", "qA start s3 poll finish qA start s4 poll finish poll",
       {{QStringLiteral("A"), 1}}, 1, true},
      {"one job, the worker keeps its meeting", "qA poll start s3 poll s5 poll finish poll",
       {{QStringLiteral("A"), 1}}, 1, true},
      {"a summary seen running", "qA start s3 poll finish poll start poll finish poll poll poll",
       {{QStringLiteral("A"), 2}}, 1, false},
      {"a summary too fast to see", "qA start s3 poll finish poll start finish poll poll poll poll",
       {{QStringLiteral("A"), 2}}, 1, false},
      {"a failed transcription asks for no summary", "qA start s3 poll fail poll", {}, 0, true},
      {"a stage above 9", "qA start s3 poll s12 poll finish poll", {{QStringLiteral("A"), 1}}, 1, true},
      {"the worker takes a job and shows its stage a poll later",
       "qA start s3 poll finish poll take poll begin poll finish poll poll poll", {{QStringLiteral("A"), 2}}, 1,
       false},
      {"a fresh worker takes a job and shows its stage a poll later", "qA take poll begin s3 poll finish poll poll",
       {{QStringLiteral("A"), 1}}, 1, true},
      {"a job over before any poll saw it", "qA start finish poll poll poll", {{QStringLiteral("A"), 1}}, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Timeline timeline;
    timeline.play(QString::fromUtf8(row.steps));
    EXPECT_EQ(timeline.namesUpdated, row.namesUpdated);
    EXPECT_EQ(timeline.core.callCount("library_summarize"), row.summaryRequests);
    EXPECT_EQ(timeline.controller.processing().isTranscribePolling(), row.stillPolling);
  }
}

// The detail says why a meeting has no transcript: each meeting keeps how its transcription ended in this run,
// and a summary's failure goes to whoever shows that meeting's summary.
TEST(WorkerTimeline, EachMeetingKeepsHowItsTranscriptionEndedAndASummaryFailureIsSignalled) {
  using Outcome = TranscriptionOutcomes::Outcome;
  using Kind = TranscriptionOutcomes::Kind;
  Timeline timeline;
  auto& controller = timeline.controller;
  const QString a = QStringLiteral("A");
  QSignalSpy summaryFailed(&controller.processing(), &ProcessingMonitor::summaryFailed);
  EXPECT_FALSE(controller.processing().transcriptionOutcome(a));
  controller.processing().retryTranscription(a);
  EXPECT_EQ(controller.processing().transcriptionOutcome(a), (Outcome{Kind::queued, {}}));

  // Over before any poll saw it run: still the awaited transcription's failure, not a summary's.
  timeline.play(QStringLiteral("start fail poll"));
  EXPECT_EQ(controller.processing().transcriptionOutcome(a), (Outcome{Kind::failed, QStringLiteral("decoder broke")}));
  EXPECT_TRUE(summaryFailed.isEmpty());
  EXPECT_FALSE(controller.lastError());

  controller.processing().retryTranscription(a);
  EXPECT_EQ(controller.processing().transcriptionOutcome(a), (Outcome{Kind::queued, {}}));
  timeline.play(QStringLiteral("start s3 poll finish poll"));
  EXPECT_EQ(controller.processing().transcriptionOutcome(a), (Outcome{Kind::finished, {}}));

  // The finished transcription asked for A's summary; its failure leaves the transcript's outcome alone.
  EXPECT_EQ(timeline.core.callCount("library_summarize"), 1U);
  timeline.play(QStringLiteral("start s6 poll fail poll"));
  ASSERT_EQ(summaryFailed.size(), 1);
  EXPECT_EQ(summaryFailed.at(0).at(0).toString(), a);
  EXPECT_EQ(summaryFailed.at(0).at(1).toString(), QStringLiteral("decoder broke"));
  EXPECT_EQ(controller.processing().transcriptionOutcome(a), (Outcome{Kind::finished, {}}));

  // A refused queueing is the meeting's failure too.
  timeline.core.handlers().transcribe_meeting = [](const std::string&) { return CoreResult{"queue is full", false}; };
  controller.processing().retryTranscription(a);
  EXPECT_EQ(controller.processing().transcriptionOutcome(a), (Outcome{Kind::failed, QStringLiteral("queue is full")}));
}

// A summary that failed while nobody looked is kept by the library: the popover tells it, without the meeting
// being opened, until the processing of another meeting ends without one.
TEST(WorkerTimeline, TheLastProcessedMeetingsKeptFollowUpFailureIsShownInThePopover) {
  Timeline timeline;
  std::string kept;
  timeline.core.handlers().library_follow_up_failure = [&kept](const std::string& id, const std::string& operation) {
    return id == "A" && operation == "summary" ? kept : std::string();
  };
  RecordingPopover popover;
  const auto failureShown = [&]() -> std::optional<QString> {
    popover.apply(PopoverState{.controller = stateOf(timeline.controller)});
    const QLabel* failure = popover.processingFooter()->failure();
    if (!failure->isVisibleTo(&popover)) return std::nullopt;
    return failure->text();
  };

  timeline.play(QStringLiteral("qA start s3 poll finish poll"));
  EXPECT_EQ(failureShown(), std::nullopt);
  kept = "Summary failed: Local server at http://127.0.0.1:1/v1: HTTP 500 Internal Server Error";
  timeline.play(QStringLiteral("start s6 poll fail poll"));
  EXPECT_EQ(failureShown(), QString::fromStdString(kept));
  timeline.play(QStringLiteral("qB start s3 poll finish poll"));
  EXPECT_EQ(failureShown(), std::nullopt);
}

TEST(WorkerTimeline, PollPublishesTheWorkersStateAndKeepsItWhenStopped) {
  Timeline timeline;
  auto& controller = timeline.controller;
  timeline.core.handlers().transcribe_current_text = [] { return std::string("  so we agreed\n"); };
  timeline.core.handlers().transcribe_position_ms = [] { return int64_t{83500}; };
  timeline.core.handlers().transcribe_track_total_ms = [] { return int64_t{600000}; };

  timeline.play(QStringLiteral("qA qB poll"));
  EXPECT_EQ(controller.processing().transcribeQueueDepth(), 2U);
  EXPECT_FALSE(controller.processing().transcribeMeetingID());

  timeline.play(QStringLiteral("start s3 poll"));
  EXPECT_EQ(controller.processing().transcribeMeetingID(), QStringLiteral("A"));
  EXPECT_EQ(controller.processing().transcribeStage(), TranscribeStage::transcribingMic);
  EXPECT_EQ(controller.processing().transcribeProgress(), 0.5F);
  EXPECT_EQ(controller.processing().transcribePreviewPhrase(), QStringLiteral("so we agreed"));
  EXPECT_EQ(controller.processing().transcribeTimecode(), QStringLiteral("1:23 / 10:00"));
  EXPECT_EQ(controller.detailedStatusText(), QStringLiteral("Transcribing your microphone — 50%"));
  EXPECT_EQ(controller.trayStatusLabel(), QStringLiteral("Mic"));
  EXPECT_TRUE(controller.isProcessing(QStringLiteral("A")));
  EXPECT_FALSE(controller.isProcessing(QStringLiteral("B")));

  // An unknown stage leaves the published one as it was.
  timeline.play(QStringLiteral("s12 poll"));
  EXPECT_EQ(controller.processing().transcribeStage(), TranscribeStage::transcribingMic);

  // Out of recognition the phrase empties; position and length stay.
  timeline.play(QStringLiteral("s5 poll"));
  EXPECT_EQ(controller.processing().transcribePhrase(), QString());
  EXPECT_EQ(controller.processing().transcribePositionMs(), 83500);
  EXPECT_EQ(controller.detailedStatusText(), QStringLiteral("Writing transcript to library…"));

  // A failed transcription is the meeting's, not the recording's: it never reaches lastError.
  timeline.core.handlers().library_summarize = [](const std::string&) { return CoreResult{"summaries are off", false}; };
  timeline.play(QStringLiteral("fail poll start s3 finish poll poll poll"));
  EXPECT_EQ(controller.processing().transcriptionOutcome(QStringLiteral("A")),
            (TranscriptionOutcomes::Outcome{TranscriptionOutcomes::Kind::failed, QStringLiteral("decoder broke")}));
  EXPECT_FALSE(controller.lastError());
  EXPECT_EQ(controller.processing().transcribeStage(), TranscribeStage::done);
  EXPECT_FALSE(controller.processing().isTranscribePolling());
  EXPECT_FALSE(controller.processing().transcribeMeetingID());
  EXPECT_EQ(controller.processing().transcribeProgress(), 1.0F);
  EXPECT_FALSE(controller.isProcessing(QStringLiteral("B")));
  // A refused summary is still followed by the notice; the failed transcription asked for no summary.
  EXPECT_EQ(timeline.namesUpdated, (QMap<QString, int>{{QStringLiteral("B"), 1}}));
}

// A Whisper model found damaged at use is deleted by the core, and its meeting waits for it. The controller
// fetches it again by itself once per start, shows that download, and follows the meetings the core queues
// when it is back; a second loss in the same run is shown as a failure with its Retry instead.
TEST(WorkerTimeline, AModelLostAtUseIsFetchedAgainOnceAndWhatWaitedForItIsFollowed) {
  // Before the stand-in core, whose handlers read them until it is gone.
  std::atomic<uint8_t> prefetchStatus = 4;
  std::atomic<uint8_t> variantStatus = 2;
  auto gate = std::make_shared<test::Gate>();
  gate->open();
  Timeline timeline;
  auto& models = timeline.controller.models();
  auto& handlers = timeline.core.handlers();
  handlers.model_prefetch_default = [&] {
    gate->pass();
    return CoreResult{"/models/whisper", true};
  };
  handlers.model_download_status = [&] { return prefetchStatus.load(); };
  handlers.whisper_variant_status = [&](uint8_t) { return variantStatus.load(); };
  const auto prefetches = [&] { return timeline.core.callCount("model_prefetch_default"); };
  models.prefetchModel();
  ASSERT_TRUE(test::waitFor([&] { return models.modelDownloadStatus() == ModelDownloadStatus::done; }));

  // A transcription that failed with its model still on disk fetches nothing.
  timeline.play(QStringLiteral("qA start s3 poll fail poll poll poll"));
  test::settleWork();
  EXPECT_EQ(prefetches(), 1U);

  // The model was found damaged and deleted: fetched again, and the download is what the popover shows.
  variantStatus = 0;
  gate = std::make_shared<test::Gate>();
  timeline.play(QStringLiteral("qA start s3 poll fail poll poll poll"));
  ASSERT_FALSE(timeline.controller.processing().isTranscribePolling());
  ASSERT_TRUE(test::waitFor([&] { return prefetches() == 2U; }));
  prefetchStatus = 2;
  timeline.play(QStringLiteral("poll"));
  EXPECT_EQ(models.modelDownloadStatus(), ModelDownloadStatus::downloading);

  // Back on disk: the core queued the waiting meeting again, and its processing is followed.
  prefetchStatus = 4;
  variantStatus = 2;
  gate->open();
  ASSERT_TRUE(test::waitFor([&] { return timeline.controller.processing().isTranscribePolling(); }));
  EXPECT_EQ(models.modelDownloadStatus(), ModelDownloadStatus::done);

  // Lost again in the same run: not fetched a third time, but no longer shown as ready.
  variantStatus = 0;
  timeline.play(QStringLiteral("qA start s3 poll fail poll poll poll"));
  test::settleWork();
  EXPECT_EQ(prefetches(), 2U);
  EXPECT_EQ(models.modelDownloadStatus(), ModelDownloadStatus::failed);
  EXPECT_EQ(models.modelDownloadError(), QStringLiteral("decoder broke"));
}

// Names a meeting's video holds, read before the summary is asked for.
class ScriptedReading final : public VideoNameReading {
 public:
  void attribute(const QString& meetingID, const FilePath& videoPath, int baseline, int maxFrames, Done done) override {
    calls.append(QStringLiteral("%1 %2 %3 %4").arg(meetingID, videoPath.shown()).arg(baseline).arg(maxFrames));
    pending = std::move(done);
  }
  QStringList calls;
  Done pending;
};

TEST(WorkerTimeline, AMeetingWithAVideoHasItsNamesReadBeforeTheSummaryIsRequested) {
  Timeline timeline;
  MeetingFfi withVideo;
  withVideo.id = "V";
  withVideo.status = "done";
  withVideo.window_path = "/library/V.window.mp4";
  timeline.core.addMeeting(withVideo);
  MeetingFfi unfinished;
  unfinished.id = "F";
  unfinished.status = "failed";
  timeline.core.addMeeting(unfinished);
  auto scripted = std::make_unique<ScriptedReading>();
  auto* reading = scripted.get();
  installVideoNameReading(std::move(scripted));

  timeline.play(QStringLiteral("qF start s3 poll finish poll qV start s3 poll finish poll"));
  // A meeting that is not done gets nothing after its transcription.
  EXPECT_EQ(timeline.namesUpdated.value(QStringLiteral("F")), 0);
  EXPECT_EQ(reading->calls, QStringList{QStringLiteral("V /library/V.window.mp4 70 320")});
  EXPECT_EQ(timeline.core.callCount("library_summarize"), 0U);

  reading->pending(std::optional<int>(2));
  EXPECT_EQ(timeline.core.callCount("library_summarize"), 1U);
  EXPECT_EQ(timeline.namesUpdated.value(QStringLiteral("V")), 1);
  installVideoNameReading(nullptr);
}

}  // namespace
}  // namespace minutari::app
