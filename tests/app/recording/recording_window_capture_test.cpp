// The window video of a recording, with real windows under Xvfb and a picker the test answers: which
// window is recorded, when the picker is asked, what is remembered, and where the finished video goes.
#include "app/platform/pulse/DefaultOutputWatcher.h"
#include "app/recording/MeetingApplication.h"
#include "app/support/UserDefaults.h"
#include "app/window_capture/WindowChoiceMemory.h"
#include "tests/app/testing/CapturedPictures.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/RecordingFixtures.h"
#include "tests/app/testing/TestWindow.h"
#include "tests/app/testing/VideoProbe.h"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

using test::waitFor;

// The application the test's own windows belong to; windows other tests show on the same display belong
// to none, so they are never candidates here.
const QString probeApp = QStringLiteral("minutari-test-meeting-app");

// A picker the test answers; it notes what it was shown.
struct ScriptedPicker {
  MeetingWindowCapture::PresentPicker present() {
    return [this](const QList<WindowCandidate>& candidates, const QString& appName, WindowPicker::Done done) {
      shown.append(candidates);
      shownFor.append(appName);
      answer = std::move(done);
    };
  }
  // Answers with the test's own window, told by its number: another test may show a window of the same
  // title on the display at the same time, and a capture by hand lists every window.
  void choose(const TestWindow& window) {
    for (const auto& candidate : shown.last()) {
      if (candidate.id == window.id()) return std::exchange(answer, nullptr)(candidate);
    }
    FAIL() << "not shown: window " << window.id();
  }
  QList<QList<WindowCandidate>> shown;
  QStringList shownFor;
  WindowPicker::Done answer;
};

class RecordingWindowCapture : public ::testing::Test {
 protected:
  RecordingWindowCapture() { scene_.saving.core.setRecordWindow(true); }

  MeetingWindowCapture::Services services() {
    return {.ownerOf = [pids = ownWindows_](qint64 pid) { return pids->contains(pid) ? std::optional(probeApp) : std::nullopt; },
            .presentPicker = picker_.present(),
            .defaults = &defaults_};
  }

  const TestWindow& openWindow(const QString& title) {
    windows_.push_back(std::make_unique<TestWindow>(title, 640, 480));
    ownWindows_->insert(windows_.back()->pid());
    return *windows_.back();
  }

  // A recording the detector starts for the probe's windows.
  bool startForProbe(const TestWindow& window) {
    // The meeting's window is up before its call starts.
    if (!waitFor([&] { return !MeetingApplication::frontWindowTitle(window.pid()).isEmpty(); })) return false;
    return scene_.startRecording({static_cast<int32_t>(window.pid()), probeApp, QStringLiteral("Probe")});
  }

  // Every store of a window path: (meeting, path), in order; an empty path takes the video back.
  std::vector<std::vector<std::string>> stores() const {
    std::vector<std::vector<std::string>> stored;
    for (const auto& call : scene_.saving.core.calls()) {
      if (call.function == "library_set_window_path") stored.push_back(call.arguments);
    }
    return stored;
  }
  // The video each meeting holds after those stores, meetings in the order they were first stored.
  std::vector<std::vector<std::string>> storedVideos() const {
    std::vector<std::vector<std::string>> held;
    for (const auto& store : stores()) {
      const auto same = std::ranges::find(held, store.front(), [](const auto& h) { return h.front(); });
      if (same == held.end())
        held.push_back(store);
      else
        *same = store;
    }
    std::erase_if(held, [](const auto& h) { return h.back().empty(); });
    return held;
  }
  std::optional<std::vector<std::string>> storedVideo() const {
    const auto stored = storedVideos();
    return stored.empty() ? std::nullopt : std::optional(stored.back());
  }

  bool stopAndWaitForVideo() {
    if (!test::waitForPictures(scene_.controller.windowCapture().recorder())) return false;
    const std::size_t before = stores().size();
    return scene_.stopRecording() && waitFor([&] { return stores().size() > before; }, 30000);
  }

  std::shared_ptr<QSet<qint64>> ownWindows_ = std::make_shared<QSet<qint64>>();
  std::vector<std::unique_ptr<TestWindow>> windows_;
  QTemporaryDir settings_;
  UserDefaults defaults_{settings_.filePath(QStringLiteral("defaults.ini"))};
  ScriptedPicker picker_;
  test::RecordingScene scene_{services()};
};

TEST_F(RecordingWindowCapture, TheOnlyWindowIsRecordedWithoutAskingAndStoredWithItsMeeting) {
  const auto& window = openWindow(QStringLiteral("Weekly sync"));
  ASSERT_TRUE(startForProbe(window));
  auto& controller = scene_.controller;
  ASSERT_TRUE(waitFor([&] { return controller.windowCapture().windowCaptureActive(); }));
  EXPECT_EQ(controller.windowCapture().windowCaptureTitle(), QStringLiteral("Weekly sync"));
  EXPECT_TRUE(picker_.shown.isEmpty());
  // Named by its meeting from the start, so that a crash keeps it.
  EXPECT_EQ(storedVideo(), (std::vector<std::string>{controller.recordingId()->toStdString(),
                                                      controller.currentVideoURL()->toStdString()}));
  EXPECT_FALSE(WindowChoiceMemory::match({{window.id(), QStringLiteral("Weekly sync"), {}}}, probeApp, defaults_));
  // The meeting application is stored with its front window's title.
  const QString id = *controller.recordingId();
  const auto calls = scene_.saving.core.calls();
  const auto app = std::find_if(calls.begin(), calls.end(), [](const auto& call) { return call.function == "library_set_meeting_app"; });
  ASSERT_NE(app, calls.end());
  EXPECT_EQ(app->arguments, (std::vector<std::string>{id.toStdString(), probeApp.toStdString(), "Probe", "Weekly sync"}));

  ASSERT_TRUE(stopAndWaitForVideo());
  EXPECT_FALSE(controller.windowCapture().windowCaptureActive());
  const auto stored = *storedVideo();
  EXPECT_EQ(stored[0], id.toStdString());
  EXPECT_EQ(QString::fromStdString(stored[1]), *controller.currentVideoURL());
  EXPECT_TRUE(QFileInfo(QString::fromStdString(stored[1])).size() > 0);
}

TEST_F(RecordingWindowCapture, OfSeveralWindowsTheRememberedOneIsRecorded) {
  const auto& meeting = openWindow(QStringLiteral("Meeting"));
  openWindow(QStringLiteral("Chat"));
  WindowChoiceMemory::remember(QStringLiteral("chat"), probeApp, defaults_);
  ASSERT_TRUE(startForProbe(meeting));
  ASSERT_TRUE(waitFor([&] { return scene_.controller.windowCapture().windowCaptureActive(); }));
  EXPECT_EQ(scene_.controller.windowCapture().windowCaptureTitle(), QStringLiteral("Chat"));
  EXPECT_TRUE(picker_.shown.isEmpty());
  ASSERT_TRUE(stopAndWaitForVideo());
}

TEST_F(RecordingWindowCapture, OfSeveralWindowsThePickedOneIsRecordedAndRemembered) {
  const auto& meeting = openWindow(QStringLiteral("Meeting"));
  const auto& chat = openWindow(QStringLiteral("Chat"));
  ASSERT_TRUE(startForProbe(meeting));
  ASSERT_TRUE(waitFor([&] { return bool(picker_.answer); }));
  EXPECT_EQ(picker_.shown.last().size(), 2);
  EXPECT_EQ(picker_.shownFor.last(), QStringLiteral("Probe"));
  picker_.choose(meeting);
  ASSERT_TRUE(waitFor([&] { return scene_.controller.windowCapture().windowCaptureActive(); }));
  EXPECT_EQ(scene_.controller.windowCapture().windowCaptureTitle(), QStringLiteral("Meeting"));
  ASSERT_TRUE(stopAndWaitForVideo());

  // The next recording takes the same window by itself.
  scene_.controller.acknowledgeFinished();
  ASSERT_TRUE(startForProbe(chat));
  ASSERT_TRUE(waitFor([&] { return scene_.controller.windowCapture().windowCaptureActive(); }));
  EXPECT_EQ(scene_.controller.windowCapture().windowCaptureTitle(), QStringLiteral("Meeting"));
  EXPECT_EQ(picker_.shown.size(), 1);
  ASSERT_TRUE(scene_.stopRecording());
}

TEST_F(RecordingWindowCapture, AnAnswerAfterTheStopStartsNothing) {
  const auto& meeting = openWindow(QStringLiteral("Meeting"));
  const auto& chat = openWindow(QStringLiteral("Chat"));
  ASSERT_TRUE(startForProbe(meeting));
  ASSERT_TRUE(waitFor([&] { return bool(picker_.answer); }));
  ASSERT_TRUE(scene_.stopRecording());
  picker_.choose(chat);
  test::settleEvents();
  EXPECT_FALSE(scene_.controller.windowCapture().windowCaptureActive());
  EXPECT_FALSE(scene_.controller.currentVideoURL()->exists());
  EXPECT_FALSE(storedVideo());

  // Nor does a capture by hand once the recording is over.
  scene_.controller.captureWindow();
  EXPECT_EQ(picker_.shown.size(), 1);

  // Nor an answer, after the stop, to a capture by hand asked for during the recording.
  scene_.controller.acknowledgeFinished();
  ASSERT_TRUE(scene_.startRecording());
  scene_.controller.captureWindow();
  ASSERT_TRUE(bool(picker_.answer));
  ASSERT_TRUE(scene_.stopRecording());
  picker_.choose(chat);
  EXPECT_FALSE(scene_.controller.windowCapture().windowCaptureActive());
  EXPECT_FALSE(scene_.controller.currentVideoURL()->exists());
  EXPECT_FALSE(storedVideo());
}

TEST_F(RecordingWindowCapture, BackToBackRecordingsEachStoreTheirOwnVideo) {
  const auto& window = openWindow(QStringLiteral("Standup"));
  auto& controller = scene_.controller;
  ASSERT_TRUE(startForProbe(window));
  ASSERT_TRUE(waitFor([&] { return controller.windowCapture().windowCaptureActive(); }));
  ASSERT_TRUE(test::waitForPictures(controller.windowCapture().recorder()));
  const QString first = *controller.recordingId();
  const QString firstVideo = controller.currentVideoURL()->shown();
  // The next recording starts while the first one's video may still be finishing.
  ASSERT_TRUE(scene_.stopRecording());
  ASSERT_TRUE(startForProbe(window));
  ASSERT_TRUE(waitFor([&] { return controller.windowCapture().windowCaptureActive(); }));
  const QString second = *controller.recordingId();
  const QString secondVideo = controller.currentVideoURL()->shown();
  ASSERT_TRUE(stopAndWaitForVideo());
  // Each stored at its start and again at its stop.
  ASSERT_TRUE(waitFor([&] { return stores().size() == 4; }, 30000));

  const auto stored = storedVideos();
  const std::vector firstStored{first.toStdString(), firstVideo.toStdString()};
  const std::vector secondStored{second.toStdString(), secondVideo.toStdString()};
  EXPECT_TRUE(std::ranges::count(stored, firstStored) == 1 && std::ranges::count(stored, secondStored) == 1);
  EXPECT_GT(QFileInfo(firstVideo).size(), 0);
  EXPECT_GT(QFileInfo(secondVideo).size(), 0);
}

TEST_F(RecordingWindowCapture, AVideoIsReportedSavedOnlyWhenTheLibraryTookItsPath) {
  const auto& window = openWindow(QStringLiteral("Review"));
  for (const bool libraryAccepts : {false, true}) {
    SCOPED_TRACE(libraryAccepts ? "accepted" : "refused");
    test::LoggedMessages logged;
    scene_.saving.core.handlers().library_set_window_path = [libraryAccepts](const std::string&, const std::string&) {
      return libraryAccepts ? CoreResult{"", true} : CoreResult{"database is locked", false};
    };
    ASSERT_TRUE(startForProbe(window));
    ASSERT_TRUE(waitFor([&] { return scene_.controller.windowCapture().windowCaptureActive(); }));
    ASSERT_TRUE(stopAndWaitForVideo());
    EXPECT_EQ(logged.contains(QStringLiteral("window capture saved")), libraryAccepts);
    EXPECT_EQ(logged.contains(QStringLiteral("library_set_window_path refused: database is locked")), !libraryAccepts);
  }
}

TEST_F(RecordingWindowCapture, ACaptureWaitingForThePreviousVideoIsDroppedWhenItsRecordingEnds) {
  test::LoggedMessages logged;
  const auto& window = openWindow(QStringLiteral("Standup"));
  ASSERT_TRUE(waitFor([&] { return !MeetingApplication::frontWindowTitle(window.pid()).isEmpty(); }));
  auto& controller = scene_.controller;
  ASSERT_TRUE(scene_.startRecording());
  controller.captureWindow();
  picker_.choose(window);
  ASSERT_TRUE(controller.windowCapture().windowCaptureActive());
  ASSERT_TRUE(test::waitForPictures(controller.windowCapture().recorder()));
  const std::vector firstStored{controller.recordingId()->toStdString(), controller.currentVideoURL()->toStdString()};

  // No event is handled from the first stop to the second, so the first video cannot be finished before
  // the second capture is asked for: that capture waits for it, and its recording ends meanwhile.
  controller.stop();
  controller.start({});
  const QString secondVideo = controller.currentVideoURL()->shown();
  controller.captureWindow();
  picker_.choose(window);
  controller.stop();
  // The waiting capture is taken up right after the first video is stored at its stop.
  ASSERT_TRUE(waitFor([&] { return stores().size() == 2; }, 30000));
  EXPECT_EQ(logged.count(QStringLiteral("WindowRecorder: capturing")), 1) << "the second capture began";
  EXPECT_FALSE(QFileInfo::exists(secondVideo));
  ASSERT_TRUE(scene_.waitUntilSaved());
  EXPECT_FALSE(controller.windowCapture().windowCaptureActive());
  EXPECT_EQ(storedVideos(), std::vector<std::vector<std::string>>{firstStored});
}

TEST_F(RecordingWindowCapture, AMicrophoneThatCannotStartEndsTheWindowCaptureWithoutItsVideo) {
  const auto& window = openWindow(QStringLiteral("Notes"));
  ASSERT_TRUE(waitFor([&] { return !MeetingApplication::frontWindowTitle(window.pid()).isEmpty(); }));
  auto& controller = scene_.controller;
  auto& handlers = scene_.saving.core.handlers();
  handlers.recording_mark_sys_started = [markStarted = handlers.recording_mark_sys_started, calls = 0]() mutable {
    return ++calls == 1 ? CoreResult{"mic busy", false} : markStarted();
  };
  // The capture by hand begins before the first system buffer is handled, which fails the recording.
  controller.start({});
  controller.captureWindow();
  picker_.choose(window);
  ASSERT_TRUE(controller.windowCapture().windowCaptureActive());
  ASSERT_TRUE(scene_.waitUntilSaved());
  EXPECT_EQ(controller.lastError(), QStringLiteral("mark_sys_started failed: mic busy"));
  EXPECT_FALSE(controller.windowCapture().windowCaptureActive());

  // Nor does the default output's listener run on.
  const auto devices = controller.devices().outputDevices().size();
  test::NullSink headset("Headset", 48000, true);
  DefaultOutputWatcher defaultOutput;
  test::pactl({"set-default-sink", headset.name()});
  ASSERT_TRUE(waitFor([&] { return defaultOutput.defaultOutput() == headset.deviceID(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(controller.devices().outputDevices().size(), devices);

  // The next capture by hand is offered, and begins once the failed one has ended without storing its video.
  controller.acknowledgeFinished();
  ASSERT_TRUE(scene_.startRecording());
  ASSERT_TRUE(waitFor([&] {
    controller.captureWindow();
    return picker_.shown.size() == 2;
  })) << "the failed recording's capture still runs";
  picker_.choose(window);
  ASSERT_TRUE(waitFor([&] { return controller.windowCapture().windowCaptureActive(); }, 30000));
  // The failed recording's video was taken back; only the new one is held.
  ASSERT_EQ(storedVideos().size(), 1U);
  EXPECT_EQ(storedVideo()->front(), controller.recordingId()->toStdString());
  ASSERT_TRUE(stopAndWaitForVideo());
  ASSERT_EQ(storedVideos().size(), 1U);
  EXPECT_EQ(storedVideo()->front(), controller.recordingId()->toStdString());
}

// The disk fills during a recording with its window video: the recording stops for it and is saved, the
// reason kept with it, and its video, up to the stop, kept with it too.
TEST_F(RecordingWindowCapture, ADiskThatFillsStopsTheRecordingWithItsVideoKept) {
  // Room to start: ten minutes of both tracks and the window video are 530.4 MB.
  test::SmallDisk disk(scene_.saving.core.audioDir(), 540 * 1000 * 1000);
  MINUTARI_REQUIRE_MOUNT(disk);
  const auto& window = openWindow(QStringLiteral("Weekly sync"));
  ASSERT_TRUE(startForProbe(window));
  auto& controller = scene_.controller;
  ASSERT_TRUE(waitFor([&] { return controller.windowCapture().windowCaptureActive(); }));
  const QString video = controller.currentVideoURL()->shown();
  ASSERT_TRUE(waitFor([&] { return test::probeVideo(video).frames >= 1; }, 30000)) << "a first fragment on disk";

  disk.fill_leaving(256 * 1000);
  ASSERT_TRUE(scene_.waitUntilSaved());
  EXPECT_EQ(controller.phase(), Phase::done);
  EXPECT_EQ(controller.lastError(), QStringLiteral("Recording stopped: the disk is full"));
  const auto calls = scene_.saving.core.calls();
  EXPECT_TRUE(std::ranges::any_of(calls, [](const auto& call) {
    return call.function == "recording_note_stop_reason" &&
           call.arguments == std::vector<std::string>{"Recording stopped: the disk is full"};
  }));
  ASSERT_TRUE(waitFor([&] { return !controller.windowCapture().windowCaptureActive() && stores().size() >= 2; }, 30000));
  EXPECT_EQ(storedVideo(), (std::vector<std::string>{controller.recordingId()->toStdString(), video.toStdString()}));
  EXPECT_GE(test::probeVideo(video).frames, 1);
  EXPECT_EQ(scene_.saving.core.callCount("library_add_recording_note"), 0U) << "the full disk is said once";
}

TEST_F(RecordingWindowCapture, ByHandAnyWindowIsOfferedAndTheChoiceIsNotRemembered) {
  const auto& other = openWindow(QStringLiteral("Notes"));
  ASSERT_TRUE(waitFor([&] { return !MeetingApplication::frontWindowTitle(other.pid()).isEmpty(); }));
  auto& controller = scene_.controller;
  ASSERT_TRUE(scene_.startRecording());
  controller.captureWindow();
  ASSERT_TRUE(bool(picker_.answer));
  EXPECT_EQ(picker_.shownFor.last(), QString());
  picker_.choose(other);
  ASSERT_TRUE(waitFor([&] { return controller.windowCapture().windowCaptureActive(); }));
  EXPECT_EQ(controller.windowCapture().windowCaptureTitle(), QStringLiteral("Notes"));
  EXPECT_FALSE(WindowChoiceMemory::match({{other.id(), QStringLiteral("Notes"), {}}}, QString(), defaults_));
  // While a window is recorded, another capture by hand does nothing.
  controller.captureWindow();
  EXPECT_EQ(picker_.shown.size(), 1);
  ASSERT_TRUE(stopAndWaitForVideo());
  EXPECT_EQ(storedVideo()->front(), controller.recordingId()->toStdString());
}

}  // namespace
}  // namespace minutari::app
