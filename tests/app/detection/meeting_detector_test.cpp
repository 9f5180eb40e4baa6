#include "app/detection/AppLaunchWatcher.h"
#include "app/detection/AudioActivityWatcher.h"
#include "app/bridge/CoreValues.h"
#include "app/detection/MeetingDetector.h"
#include "tests/app/testing/SilentAudioWatcher.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/FakeProcTable.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <optional>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;
using Choice = MeetingPrompts::Choice;
using Events = std::vector<std::string>;

const QString zoom = QStringLiteral("us.zoom.Zoom");
const QString discord = QStringLiteral("com.discordapp.Discord");

// The controller and the prompts write what they were asked to do into one list, in order.
class FakeRecording : public RecordingControl {
 public:
  explicit FakeRecording(Events& events) : events_(events) {}
  Phase phase() const override { return phase_; }
  void preArm() override { events_.push_back("preArm"); }
  void start(const MeetingTarget& target) override {
    events_.push_back("start " + target.bundleID.toStdString() + " " + std::to_string(target.pid) + " " +
                      target.appName.toStdString());
  }
  void stop() override { events_.push_back("stop"); }
  void dropPreArmedTap() override { events_.push_back("drop"); }

  void setPhase(Phase phase) { phase_ = phase; }
  void microphoneStarted() { Q_EMIT RecordingControl::microphoneStarted(); }
  // The recording ended on its own, as one whose audio server did not come back.
  void endEarly() {
    phase_ = Phase::done;
    Q_EMIT recordingStopped();
  }

 private:
  Events& events_;
  Phase phase_ = Phase::idle;
};

class FakePrompts : public MeetingPrompts {
 public:
  explicit FakePrompts(Events& events) : events_(events) {}
  void postMeetingPrompt(const QString& bundleID, const QString& appName, Answer answer) override {
    events_.push_back("prompt " + bundleID.toStdString() + " " + appName.toStdString());
    answers_[bundleID] = std::move(answer);
  }
  void postAutoStarted(const QString& appName) override { events_.push_back("notice " + appName.toStdString()); }
  void withdrawPrompt(const QString& bundleID) override {
    if (answers_.erase(bundleID) > 0) events_.push_back("withdraw " + bundleID.toStdString());
  }

  bool pending(const QString& bundleID) const { return answers_.contains(bundleID); }
  void answer(const QString& bundleID, Choice choice) {
    auto answer = std::move(answers_.at(bundleID));
    answers_.erase(bundleID);
    answer(choice);
  }

 private:
  Events& events_;
  std::map<QString, Answer> answers_;
};

// The detector with a fake controller and prompts, a launch watcher over a process table of the test's own
// and an audio watcher whose reports the test makes.
class MeetingDetectorTest : public ::testing::Test {
 protected:
  MeetingDetectorTest() {
    core_.setDetectionApps({{"us.zoom.Zoom", "Zoom", true, false},
                            {"com.discordapp.Discord", "Discord", true, true},
                            {"com.skype.Client", "Skype", false, false}});
    table_.add(1, 0, QStringLiteral("/sbin/init"));
    table_.add(100, 1, QStringLiteral("/opt/zoom/zoom"));
    auto recording = std::make_unique<FakeRecording>(events_);
    recording_ = recording.get();
    auto launches = std::make_unique<AppLaunchWatcher>(1h, ProcessIdentities(table_.root()));
    launches_ = launches.get();
    auto audio = test::silentAudioWatcher();
    audio_ = audio.get();
    detector_ = std::make_unique<MeetingDetector>(std::move(recording), prompts_,
                                                  MeetingDetector::Watchers{std::move(launches), std::move(audio)});
    detector_->start();
  }

  void meetingStarted(const QString& bundleID, int64_t pid) { Q_EMIT audio_->meetingStarted({bundleID, pid}); }
  void meetingEnded(const QString& bundleID) { Q_EMIT audio_->meetingEnded({bundleID, 0}); }
  void snapshot(const QHash<QString, bool>& inputs) { Q_EMIT audio_->inputStateSnapshot(inputs); }
  // What the detector asked of the controller and the prompts since the last look.
  Events events() { return std::exchange(events_, {}); }
  // The mute flags the detector gave the core since the last look.
  std::vector<std::string> mutes() {
    std::vector<std::string> flags;
    const auto calls = core_.calls();
    for (std::size_t i = mutesSeen_; i < calls.size(); ++i) {
      if (calls[i].function == "recording_set_mic_muted") flags.push_back(calls[i].arguments.at(0));
    }
    mutesSeen_ = calls.size();
    return flags;
  }

  bool autoRecordOf(const std::string& bundleID) const {
    const auto apps = core_.detectionApps();
    return std::ranges::any_of(apps, [&](const MeetingAppFfi& app) { return app.bundle_id == bundleID && app.auto_record; });
  }

  fake::FakeCore core_;
  test::FakeProcTable table_;
  Events events_;
  FakePrompts prompts_{events_};
  FakeRecording* recording_ = nullptr;
  AppLaunchWatcher* launches_ = nullptr;
  AudioActivityWatcher* audio_ = nullptr;
  std::unique_ptr<MeetingDetector> detector_;
  std::size_t mutesSeen_ = 0;
};

TEST_F(MeetingDetectorTest, AMeetingIsPromptedOnceAndEachAnswerDoesWhatItSays) {
  meetingStarted(zoom, 42);
  meetingStarted(zoom, 43);
  EXPECT_EQ(events(), (Events{"preArm", "prompt us.zoom.Zoom Zoom"}));

  struct Case {
    Choice choice;
    Events events;
    bool autoRecordAfter;
  };
  const Case cases[] = {
      {Choice::record, {"start us.zoom.Zoom 42 Zoom"}, false},
      {Choice::timedOut, {"start us.zoom.Zoom 42 Zoom"}, false},
      {Choice::dismiss, {"drop"}, false},
      {Choice::alwaysRecord, {"start us.zoom.Zoom 42 Zoom"}, true},
  };
  for (const Case& c : cases) {
    prompts_.answer(zoom, c.choice);
    EXPECT_EQ(events(), c.events) << static_cast<int>(c.choice);
    EXPECT_EQ(autoRecordOf("us.zoom.Zoom"), c.autoRecordAfter);
    // The next meeting of the same application asks again.
    meetingEnded(zoom);
    meetingStarted(zoom, 42);
    events();
  }
}

TEST_F(MeetingDetectorTest, AnAutoRecordApplicationIsAnnouncedThenRecordedUnlessARecordingIsUnderWay) {
  meetingStarted(discord, 40);
  EXPECT_EQ(events(), (Events{"preArm", "notice Discord", "start com.discordapp.Discord 40 Discord"}));
  meetingEnded(discord);
  events();

  for (const Phase phase : {Phase::preparing, Phase::recording, Phase::stopping, Phase::finalizing}) {
    recording_->setPhase(phase);
    meetingStarted(discord, 41);
    EXPECT_EQ(events(), Events{"preArm"}) << static_cast<int>(phase);
    meetingEnded(discord);
    events();
  }
  for (const Phase phase : {Phase::done, Phase::failed}) {
    recording_->setPhase(phase);
    meetingStarted(discord, 41);
    EXPECT_EQ(events(), (Events{"preArm", "notice Discord", "start com.discordapp.Discord 41 Discord"}));
    meetingEnded(discord);
    events();
  }
}

TEST_F(MeetingDetectorTest, AnswersDuringARecordingStartNothingButAlwaysIsStored) {
  meetingStarted(zoom, 42);
  recording_->setPhase(Phase::recording);
  events();
  prompts_.answer(zoom, Choice::alwaysRecord);
  EXPECT_EQ(events(), Events{});
  EXPECT_TRUE(autoRecordOf("us.zoom.Zoom"));
}

TEST_F(MeetingDetectorTest, AMeetingEndStopsACapturingRecordingAndOtherwiseDropsTheReadiedCapture) {
  const std::pair<Phase, Events> cases[] = {
      {Phase::idle, {"drop"}},       {Phase::preparing, {"stop"}}, {Phase::recording, {"stop"}},
      {Phase::stopping, {"drop"}},   {Phase::finalizing, {"drop"}}, {Phase::done, {"drop"}},
      {Phase::failed, {"drop"}},
  };
  for (const auto& [phase, expected] : cases) {
    meetingStarted(discord, 40);
    recording_->setPhase(phase);
    events();
    mutes();
    meetingEnded(discord);
    EXPECT_EQ(events(), expected) << static_cast<int>(phase);
    EXPECT_EQ(mutes(), std::vector<std::string>{"false"});
    recording_->setPhase(Phase::idle);
  }
}

TEST_F(MeetingDetectorTest, AnEndOfAnotherApplicationStopsTheRecordingButKeepsTheMeeting) {
  meetingStarted(zoom, 42);
  prompts_.answer(zoom, Choice::record);
  recording_->setPhase(Phase::recording);
  events();
  meetingEnded(discord);
  EXPECT_EQ(events(), Events{"stop"});
  // Zoom's meeting still goes on: a repeated start report is ignored and its mute is still followed.
  meetingStarted(zoom, 42);
  EXPECT_EQ(events(), Events{});
  mutes();
  snapshot({{zoom, false}});
  EXPECT_EQ(mutes(), std::vector<std::string>{"true"});
}

TEST_F(MeetingDetectorTest, AMeetingThatEndsBeforeItsPromptIsAnsweredWithdrawsIt) {
  meetingStarted(zoom, 42);
  events();
  meetingEnded(zoom);
  EXPECT_EQ(events(), (Events{"withdraw us.zoom.Zoom", "drop"}));
  EXPECT_FALSE(prompts_.pending(zoom));
}

TEST_F(MeetingDetectorTest, TheMicrophoneFollowsTheMeetingApplicationsMute) {
  snapshot({{zoom, false}});
  EXPECT_EQ(mutes(), std::vector<std::string>{});  // no meeting
  meetingStarted(zoom, 42);
  snapshot({{zoom, true}});
  snapshot({{zoom, false}});
  snapshot({{discord, true}});  // the meeting's application is missing
  EXPECT_EQ(mutes(), (std::vector<std::string>{"false", "true", "true"}));
}

TEST_F(MeetingDetectorTest, EveryRecordingStartsWithTheMicrophoneOnUnlessItsMeetingIsMuted) {
  // A flag left over, from an end never reported: a start by hand clears it.
  ffi::recording_set_mic_muted(true);
  mutes();
  recording_->microphoneStarted();
  EXPECT_EQ(mutes(), std::vector<std::string>{"false"});

  meetingStarted(zoom, 42);
  snapshot({{zoom, false}});
  mutes();
  prompts_.answer(zoom, Choice::record);
  recording_->microphoneStarted();
  EXPECT_EQ(mutes(), std::vector<std::string>{"true"});
  snapshot({{zoom, true}});
  recording_->microphoneStarted();
  EXPECT_EQ(mutes(), (std::vector<std::string>{"false", "false"}));
}

TEST_F(MeetingDetectorTest, AnUnlistedMeetingIsLoggedAndKeepsThePollAndTheMuteRule) {
  test::LoggedMessages logged;
  meetingStarted(QStringLiteral("com.example.Unknown"), 50);
  EXPECT_TRUE(logged.contains(QStringLiteral("no whitelist row for com.example.Unknown — ignoring")));
  EXPECT_EQ(events(), Events{});
  ASSERT_TRUE(audio_->isPolling());
  table_.remove(100);
  launches_->scan();
  EXPECT_TRUE(audio_->isPolling());
  mutes();
  snapshot({{zoom, true}});
  EXPECT_EQ(mutes(), std::vector<std::string>{"true"});
}

TEST_F(MeetingDetectorTest, ThePollRunsWhileAListedApplicationRunsOrAMeetingGoesOn) {
  EXPECT_TRUE(audio_->isPolling());  // Zoom ran at the start
  table_.remove(100);
  launches_->scan();
  EXPECT_FALSE(audio_->isPolling());

  table_.add(200, 1, QStringLiteral("/usr/bin/skypeforlinux"));  // switched off in the list
  launches_->scan();
  EXPECT_FALSE(audio_->isPolling());
  EXPECT_EQ(events(), Events{});

  table_.add(300, 1, QStringLiteral("/usr/bin/discord"));
  launches_->scan();
  EXPECT_TRUE(audio_->isPolling());
  EXPECT_EQ(events(), Events{"preArm"});

  meetingStarted(discord, 300);
  table_.remove(300);
  launches_->scan();
  EXPECT_TRUE(audio_->isPolling());
  meetingEnded(discord);
  EXPECT_FALSE(audio_->isPolling());
}

// What the audio server shows the watcher at each poll, as the test sets it: Zoom's call, nothing, or no server.
class ScriptedServer {
 public:
  enum class Shows { call, nothing, away };

  void show(Shows shows) { shows_ = shows; }
  int polls() const { return polls_; }
  // The watcher's polls a second apart on a clock of their own, so that its limits pass as quickly as it polls.
  AudioActivitySources sources() {
    return {.processes =
                [this]() -> std::optional<QList<ObservedProcess>> {
                  ++polls_;
                  switch (shows_.load()) {
                    case Shows::call:
                      return QList<ObservedProcess>{{.pid = 42, .identity = zoom, .inputRunning = true, .outputRunning = true}};
                    case Shows::nothing:
                      return QList<ObservedProcess>{};
                    case Shows::away:
                      return std::nullopt;
                  }
                  return std::nullopt;
                },
            .responsible = {},
            .clock = [this] { return AudioActivity::Clock::time_point(std::chrono::seconds(polls_.load())); }};
  }

 private:
  std::atomic<Shows> shows_{Shows::nothing};
  std::atomic<int> polls_{0};
};

// The detector over a watcher that polls the scripted server, Zoom's call answered "Record".
class HeldMeetingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_.setDetectionApps({{"us.zoom.Zoom", "Zoom", true, false}});
    table_.add(1, 0, QStringLiteral("/sbin/init"));
    table_.add(100, 1, QStringLiteral("/opt/zoom/zoom"));
    auto recording = std::make_unique<FakeRecording>(events_);
    recording_ = recording.get();
    detector_ = std::make_unique<MeetingDetector>(
        std::move(recording), prompts_,
        MeetingDetector::Watchers{std::make_unique<AppLaunchWatcher>(1h, ProcessIdentities(table_.root())),
                                  std::make_unique<AudioActivityWatcher>(10ms, server_.sources())});
    detector_->start();
    server_.show(ScriptedServer::Shows::call);
    ASSERT_TRUE(test::waitFor([&] { return prompts_.pending(zoom); }));
    prompts_.answer(zoom, Choice::record);
    recording_->setPhase(Phase::recording);
    events_.clear();
  }

  // Waits for `count` more polls of the watcher and what they reported.
  [[nodiscard]] bool pollsPass(int count) {
    const int from = server_.polls();
    const bool passed = test::waitFor([&] { return server_.polls() >= from + count; });
    test::settleEvents();
    return passed;
  }

  fake::FakeCore core_;
  test::FakeProcTable table_;
  Events events_;
  FakePrompts prompts_{events_};
  ScriptedServer server_;
  FakeRecording* recording_ = nullptr;
  std::unique_ptr<MeetingDetector> detector_;
};

TEST_F(HeldMeetingTest, ACallAfterTheServersReturnIsPromptedOnceTheHeldMeetingsRecordingGaveUp) {
  server_.show(ScriptedServer::Shows::away);
  ASSERT_TRUE(pollsPass(5));
  recording_->endEarly();
  ASSERT_TRUE(pollsPass(5));
  // The call goes on after the return: prompted as a new one.
  server_.show(ScriptedServer::Shows::call);
  ASSERT_TRUE(test::waitFor([&] { return prompts_.pending(zoom); }));
  EXPECT_EQ(events_, (Events{"preArm", "prompt us.zoom.Zoom Zoom"}));
}

TEST_F(HeldMeetingTest, ARecordingStoppedDuringACallThatNoOutageHeldPromptsNothingAgain) {
  ASSERT_TRUE(pollsPass(2));
  recording_->endEarly();
  ASSERT_TRUE(pollsPass(10));
  EXPECT_EQ(events_, Events{});
  server_.show(ScriptedServer::Shows::nothing);
  ASSERT_TRUE(test::waitFor([&] { return !events_.empty(); }));
  EXPECT_EQ(events_, Events{"drop"});
}

// A real process named like a listed application, seen in the system's process table.
TEST(MeetingDetector, AListedApplicationsProcessReadiesTheCaptureAndOpensThePollUntilItEnds) {
  fake::FakeCore core;
  core.setDetectionApps({{"webex", "Webex", true, false}});
  Events events;
  FakePrompts prompts(events);
  auto recording = std::make_unique<FakeRecording>(events);
  auto audio = std::make_unique<AudioActivityWatcher>(1h);
  AudioActivityWatcher* audioWatcher = audio.get();
  auto launches = std::make_unique<AppLaunchWatcher>(50ms);
  const AppLaunchWatcher* launchWatcher = launches.get();
  MeetingDetector detector(std::move(recording), prompts, MeetingDetector::Watchers{std::move(launches), std::move(audio)});
  detector.start();
  EXPECT_FALSE(audioWatcher->isPolling());

  const auto launchWebex = [](QTemporaryDir& dir, QProcess& process) {
    const QString copy = dir.filePath(QStringLiteral("CiscoCollabHost"));
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    process.start(copy, {QStringLiteral("60")});
    ASSERT_TRUE(process.waitForStarted());
  };
  QTemporaryDir dir;
  minutari::test::OwnedProcess webex;
  launchWebex(dir, webex);
  ASSERT_TRUE(test::waitFor([&] { return audioWatcher->isPolling(); }));
  EXPECT_EQ(events, Events{"preArm"});
  webex.kill();
  webex.waitForFinished();
  ASSERT_TRUE(test::waitFor([&] { return !audioWatcher->isPolling(); }));

  // During a meeting its end keeps the poll.
  launchWebex(dir, webex);
  ASSERT_TRUE(test::waitFor([&] { return audioWatcher->isPolling(); }));
  Q_EMIT audioWatcher->meetingStarted({QStringLiteral("webex"), webex.processId()});
  webex.kill();
  webex.waitForFinished();
  ASSERT_TRUE(test::waitFor([&] { return !launchWatcher->runningApplications().contains(QStringLiteral("webex")); }));
  test::settleEvents();
  EXPECT_TRUE(audioWatcher->isPolling());
}

}  // namespace
}  // namespace minutari::app
