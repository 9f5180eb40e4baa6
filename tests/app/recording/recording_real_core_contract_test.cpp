// A whole recording on the core the application ships with, against a private audio server with a sound
// card and a microphone: what the stand-in core's scenarios promise holds for the real one.
#include "app/bridge/CoreRecords.h"
#include "app/detail/MeetingHeader.h"
#include "app/library/LibraryModel.h"
#include "app/recording/RecordingController.h"
#include "app/support/UserDefaults.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/TestWindow.h"
#include "tests/app/testing/VideoProbe.h"
#include "tests/support/env.hpp"
#include "tests/support/mount_required.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace minutari::app {
namespace {

double durationSeconds(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
  ffprobe.waitForFinished(30000);
  return ffprobe.readAllStandardOutput().trimmed().toDouble();
}

// Whether ffmpeg decodes the whole file without a complaint.
bool playsThrough(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                          QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
  return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0 && ffmpeg.readAllStandardError().isEmpty();
}

std::unique_ptr<test::PrivatePulseServer> audioServerWithMicrophone() {
  return std::make_unique<test::PrivatePulseServer>(std::vector<std::string>{
      "module-null-sink sink_name=speakers sink_properties=device.class=sound", "module-sine-source source_name=mic"});
}

// A library of the test's own. Its controllers do not transcribe: that would fetch a model, and the recording
// alone is under test.
struct RecordingHome {
  QTemporaryDir folder;
  test::ScopedEnv dataHome{"XDG_DATA_HOME", folder.path().toStdString()};
};

::testing::AssertionResult startsRecording(RecordingController& controller) {
  controller.start({});
  if (QTest::qWaitFor([&] { return controller.phase() == Phase::recording; }, 15000)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not recording: " << controller.lastError().value_or(QString()).toStdString();
}

// Waits for the saving to end, one way or the other.
bool savingEnds(const RecordingController& controller) {
  return QTest::qWaitFor([&] { return controller.phase() == Phase::done || controller.phase() == Phase::failed; }, 60000);
}

// The recording's track (".mic.wav", ".sys.wav") holds `seconds` or more: as many bytes as that long of 16-bit
// stereo at 48 kHz, the most a second of either can take.
bool holdsSecondsOf(const RecordingController& controller, const char* track, int seconds) {
  const QDir audioDir(takeText(ffi::audio_dir_path()));
  return QFileInfo(audioDir.filePath(*controller.recordingId() + QLatin1String(track))).size() >= 44 + seconds * 192000;
}

void expectNoWavLeft() {
  const QDir audioDir(takeText(ffi::audio_dir_path()));
  EXPECT_TRUE(audioDir.entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty()) << audioDir.entryList().join(u' ').toStdString();
}

TEST(RecordingOnTheRealCore, ATwoSecondRecordingEndsDoneWithTwoOpusTracksAndNoWavLeft) {
  RecordingHome home;
  const auto audio = audioServerWithMicrophone();

  RecordingController controller({.transcribe = false});
  ASSERT_TRUE(startsRecording(controller));
  // The system capture starts after the microphone, on a loaded machine well after.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return holdsSecondsOf(controller, ".mic.wav", 2) && holdsSecondsOf(controller, ".sys.wav", 2); }, 60000));
  controller.stop();
  ASSERT_TRUE(savingEnds(controller));
  ASSERT_EQ(controller.phase(), Phase::done) << controller.lastError().value_or(QString()).toStdString();

  const QString id = *controller.recordingId();
  const auto meeting = takeRecord(ffi::library_get_meeting(id.toStdString()));
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->status, QStringLiteral("done"));
  EXPECT_EQ(meeting->micPath, controller.lastSavedMic());
  EXPECT_EQ(meeting->sysPath, controller.lastSavedSys());
  for (const QString& track : {controller.lastSavedMic()->shown(), controller.lastSavedSys()->shown()}) {
    EXPECT_TRUE(track.endsWith(QStringLiteral(".opus"))) << track.toStdString();
    EXPECT_GT(durationSeconds(track), 1.5) << track.toStdString();
  }
  expectNoWavLeft();
}

// The disk fills midway: the recording stops the normal way and, though nothing was left on the disk when
// it stopped, is saved done with both tracks playable and the reason stored and shown.
TEST(RecordingOnTheRealCore, ARecordingThatFillsTheDiskIsSavedDoneWithItsTracksAndTheReason) {
  RecordingHome home;
  // Room to start: ten minutes of both tracks are 230.4 MB.
  test::SmallDisk disk(home.folder.path().toStdString(), 240 * 1000 * 1000);
  MINUTARI_REQUIRE_MOUNT(disk);
  const auto audio = audioServerWithMicrophone();

  RecordingController controller({.transcribe = false});
  ASSERT_TRUE(startsRecording(controller));
  // The microphone's samples reach the disk behind the clock, on a loaded machine well behind.
  ASSERT_TRUE(QTest::qWaitFor([&] { return holdsSecondsOf(controller, ".mic.wav", 1); }, 60000));
  disk.fill_leaving(256 * 1000);
  ASSERT_TRUE(savingEnds(controller)) << "still " << static_cast<int>(controller.phase());
  ASSERT_EQ(controller.phase(), Phase::done) << controller.lastError().value_or(QString()).toStdString();
  EXPECT_EQ(controller.lastError(), QStringLiteral("Recording stopped: the disk is full"));

  const auto meeting = takeRecord(ffi::library_get_meeting(controller.recordingId()->toStdString()));
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->status, QStringLiteral("done"));
  EXPECT_EQ(meeting->error, QStringLiteral("Recording stopped: the disk is full"));
  for (const QString& track : {meeting->micPath.shown(), meeting->sysPath.shown()}) {
    EXPECT_TRUE(track.endsWith(QStringLiteral(".opus"))) << track.toStdString();
    EXPECT_GT(durationSeconds(track), 0.0) << track.toStdString();
    EXPECT_TRUE(playsThrough(track)) << track.toStdString();
  }
  EXPECT_GT(durationSeconds(meeting->micPath.shown()), 1.0);
  expectNoWavLeft();
}

// A file of another file system seen at `target` for the scope (a bind mount, which needs the right to
// mount): what is written to `target` lands on that file system.
class BoundFile {
 public:
  BoundFile(const QString& source, const QString& target) : target_(target.toStdString()) {
    for (const QString& path : {source, target}) QFile(path).open(QIODevice::WriteOnly);
    bound_ = ::mount(source.toStdString().c_str(), target_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (!bound_) why_ = std::string("bind mount: ") + std::strerror(errno);
  }
  ~BoundFile() {
    if (bound_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  BoundFile(const BoundFile&) = delete;
  BoundFile& operator=(const BoundFile&) = delete;

  bool bound() const { return bound_; }
  const std::string& why() const { return why_; }

 private:
  std::string target_;
  bool bound_ = false;
  std::string why_;
};

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

// The window video's file can no longer be written midway while the recording's own disk has room (the
// video's file lies on a disk of its own that fills): the recording goes on and is saved done with both
// tracks, the video is kept as far as it was written, and the meeting's detail says why it ends early.
TEST(RecordingOnTheRealCore, AWindowVideoThatCannotBeWrittenIsKeptAndItsDetailSaysWhyItEndsEarly) {
  RecordingHome home;
  test::SmallDisk videoDisk((home.folder.path() + QStringLiteral("/video-disk")).toStdString(), 64 * 1000 * 1000);
  MINUTARI_REQUIRE_MOUNT(videoDisk);
  const auto audio = audioServerWithMicrophone();
  const TestWindow window(QStringLiteral("Video cut short"), 640, 480, {QStringLiteral("--animate")});
  QTemporaryDir settings;
  UserDefaults defaults(settings.filePath(QStringLiteral("defaults.ini")));
  std::optional<WindowCandidate> offered;
  WindowPicker::Done answer;
  RecordingController controller(
      {.windows = {.presentPicker =
                       [&](const QList<WindowCandidate>& candidates, const QString&, WindowPicker::Done done) {
                         for (const auto& candidate : candidates) {
                           if (candidate.title == QStringLiteral("Video cut short")) offered = candidate;
                         }
                         answer = std::move(done);
                       },
                   .defaults = &defaults},
       .transcribe = false});
  QSignalSpy videoSaved(&controller.windowCapture(), &MeetingWindowCapture::videoSaved);
  ASSERT_TRUE(startsRecording(controller));
  const QString video = controller.currentVideoURL()->shown();
  const BoundFile videoFile(home.folder.path() + QStringLiteral("/video-disk/window.mp4"), video);
  ASSERT_TRUE(videoFile.bound()) << videoFile.why();

  controller.captureWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return offered.has_value(); }, 15000)) << "the window is not offered";
  answer(offered);
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::probeVideo(video).frames >= 1; }, 30000)) << "a first fragment on disk";
  test::LoggedMessages logged;
  videoDisk.fill_leaving(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return logged.contains(QStringLiteral("WindowRecorder: frame not written: ")); }, 30000));
  // Both tracks go on being written after the video's failure.
  const QString micWav = QFileInfo(video).dir().filePath(*controller.recordingId() + QStringLiteral(".mic.wav"));
  const QString sysWav = QFileInfo(video).dir().filePath(*controller.recordingId() + QStringLiteral(".sys.wav"));
  const qint64 micAtFailure = sizeOf(micWav);
  const qint64 sysAtFailure = sizeOf(sysWav);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sizeOf(micWav) > micAtFailure && sizeOf(sysWav) > sysAtFailure; }, 30000));
  EXPECT_EQ(controller.phase(), Phase::recording);

  controller.stop();
  ASSERT_TRUE(savingEnds(controller));
  ASSERT_EQ(controller.phase(), Phase::done) << controller.lastError().value_or(QString()).toStdString();
  EXPECT_EQ(controller.lastError(), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return videoSaved.count() == 1; }, 30000)) << "the video is not stored";
  const QString id = *controller.recordingId();
  const auto meeting = takeRecord(ffi::library_get_meeting(id.toStdString()));
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->status, QStringLiteral("done"));
  EXPECT_EQ(meeting->error, QString());
  EXPECT_EQ(meeting->windowPath, video);
  EXPECT_GE(test::probeVideo(video).frames, 1);
  for (const QString& track : {meeting->micPath.shown(), meeting->sysPath.shown()}) {
    EXPECT_TRUE(track.endsWith(QStringLiteral(".opus"))) << track.toStdString();
    EXPECT_TRUE(playsThrough(track)) << track.toStdString();
  }

  const QString note = takeText(ffi::library_recovery_note(id.toStdString()));
  EXPECT_TRUE(note.startsWith(QStringLiteral("Window video ends early: it could not be written ("))) << note.toStdString();
  EXPECT_TRUE(note.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << note.toStdString();
  LibraryModel library;
  library.refreshMeetings();
  const std::optional<Meeting> listed = library.meeting(id);
  ASSERT_TRUE(listed);
  MeetingHeader header(library);
  header.setMeeting(*listed);
  EXPECT_EQ(header.endNote(), note);
}

// A recording that loses its microphone midway keeps going on the next one and says so; a restart of the
// audio server is survived by both tracks; the meeting is saved done with both tracks.
TEST(RecordingOnTheRealCore, ALostMicrophoneAndARestartedServerAreFollowedAndShown) {
  RecordingHome home;
  const auto audio = std::make_unique<test::PrivatePulseServer>(std::vector<std::string>{
      "module-null-sink sink_name=speakers sink_properties=\"device.class=sound device.description=Speakers\"",
      "module-sine-source source_name=headset source_properties=device.description=Headset",
      "module-sine-source source_name=laptop source_properties=device.description=Laptop"});
  test::pactl({"set-default-source", "headset"});

  RecordingController controller({.transcribe = false});
  ASSERT_TRUE(startsRecording(controller));
  EXPECT_EQ(controller.micCaptureWarning(), std::nullopt);

  test::unload_modules_with("source_name=headset");
  test::pactl({"set-default-source", "laptop"});
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return controller.micCaptureWarning() == QStringLiteral("Microphone disconnected — recording from Laptop");
  }, 15000)) << controller.micCaptureWarning().value_or(QString()).toStdString();

  audio->restart();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return controller.sysCaptureWarning() == QStringLiteral("Audio server restarted — recording system audio from Speakers");
  }, 15000)) << controller.sysCaptureWarning().value_or(QString()).toStdString();
  EXPECT_EQ(controller.phase(), Phase::recording);
  // Long enough after the restart that each track must hold audio recorded since it.
  const double restartedAt = controller.elapsedSinceStartSecs();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.elapsedSinceStartSecs() >= restartedAt + 2.0; }, 15000));

  controller.stop();
  ASSERT_TRUE(savingEnds(controller));
  ASSERT_EQ(controller.phase(), Phase::done) << controller.lastError().value_or(QString()).toStdString();
  EXPECT_GT(durationSeconds(controller.lastSavedMic()->shown()), 1.0) << controller.lastSavedMic()->toStdString();
  // With nothing playing into it, the test server's null sink feeds its monitor at about a third of real
  // time (parecord: 0.99 s of audio in 3 s), so here the system track's length follows no clock; that it
  // continues into the same file after a restart is the recorder's own test, with a tone playing.
  EXPECT_GT(durationSeconds(controller.lastSavedSys()->shown()), 0.0) << controller.lastSavedSys()->toStdString();
}

// A microphone unplugged with nothing left to record from: the popover says so, the recording goes on and is
// saved done, and the meeting keeps the stretch without a microphone as its note, which its detail shows.
TEST(RecordingOnTheRealCore, AMicrophoneLostForGoodIsNotedWithTheSavedMeetingAndShownInItsDetail) {
  RecordingHome home;
  const auto audio = std::make_unique<test::PrivatePulseServer>(std::vector<std::string>{
      "module-null-sink sink_name=speakers sink_properties=device.class=sound",
      "module-sine-source source_name=headset source_properties=device.description=Headset"});
  RecordingController controller({.transcribe = false});
  ASSERT_TRUE(startsRecording(controller));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.elapsedSinceStartSecs() >= 1.0; }, 15000));

  test::unload_modules_with("source_name=headset");
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return controller.micCaptureWarning() == QStringLiteral("Microphone disconnected — waiting for an input device");
  }, 15000)) << controller.micCaptureWarning().value_or(QString()).toStdString();
  const double lostAt = controller.elapsedSinceStartSecs();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.elapsedSinceStartSecs() >= lostAt + 2.0; }, 15000));
  controller.stop();
  ASSERT_TRUE(savingEnds(controller));
  ASSERT_EQ(controller.phase(), Phase::done) << controller.lastError().value_or(QString()).toStdString();

  const QString id = *controller.recordingId();
  const QString note = takeText(ffi::library_recovery_note(id.toStdString()));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Microphone disconnected from 0:\\d\\d to the end$")).match(note).hasMatch())
      << note.toStdString();
  LibraryModel library;
  library.refreshMeetings();
  const std::optional<Meeting> listed = library.meeting(id);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->status, QStringLiteral("done"));
  MeetingHeader header(library);
  header.setMeeting(*listed);
  EXPECT_EQ(header.endNote(), note);
}

}  // namespace
}  // namespace minutari::app
