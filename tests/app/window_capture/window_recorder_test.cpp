// The window recorder against real windows under Xvfb, checked with ffprobe and the core's MP4 export.
#include "app/window_capture/WindowRecorder.h"
#include "core/audio/mp4mux.hpp"
#include "tests/app/testing/CapturedPictures.h"
#include "tests/app/testing/FileSizeLimit.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/TestWindow.h"
#include "tests/app/testing/VideoProbe.h"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <vector>

#include <cerrno>
#include <cstring>

namespace minutari::app {
namespace {

using test::probeVideo;

class WindowRecorderTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  WindowRecorder recorder;

  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

  std::optional<QString> start(const TestWindow& window, const QString& file) {
    std::optional<std::optional<QString>> error;
    recorder.start({window.id(), QStringLiteral("Test"), QSizeF(640, 480)}, file,
                   [&](std::optional<QString> result) { error = std::move(result); });
    EXPECT_TRUE(test::waitFor([&] { return error.has_value(); }));
    return error.value_or(QStringLiteral("start never completed"));
  }

  std::optional<FilePath> stop() {
    std::optional<std::optional<FilePath>> path;
    recorder.stop([&](std::optional<FilePath> result, std::optional<QString> failure) {
      path = std::move(result);
      writeFailure = std::move(failure);
    });
    EXPECT_TRUE(test::waitFor([&] { return path.has_value(); }, 30000));
    return path.value_or(std::nullopt);
  }

  // What the last stop said stopped the video's writing short.
  std::optional<QString> writeFailure;
};

TEST_F(WindowRecorderTest, RecordsAnHevcVideoTheExportAccepts) {
  TestWindow window(QStringLiteral("Animated"), 640, 480, {QStringLiteral("--animate")});
  const QString file = path("meeting.window.mp4");
  QFile existing(file);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("an older file that is replaced");
  existing.close();

  ASSERT_EQ(start(window, file), std::nullopt);
  EXPECT_TRUE(recorder.recordingFlag());
  EXPECT_EQ(start(window, path("second.mp4")), QStringLiteral("Window recording already in progress."));
  EXPECT_FALSE(QFile::exists(path("second.mp4")));
  ASSERT_TRUE(test::waitForPictures(recorder));
  EXPECT_EQ(stop(), file);
  EXPECT_FALSE(recorder.recordingFlag());

  const test::VideoProbe video = probeVideo(file);
  ASSERT_EQ(video.streams.size(), 1) << "one video stream, no audio";
  const QJsonObject stream = video.streams.first().toObject();
  EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("hevc"));
  EXPECT_EQ(stream.value(QStringLiteral("codec_tag_string")).toString(), QStringLiteral("hev1"));
  EXPECT_EQ(stream.value(QStringLiteral("width")).toInt(), 1280);
  EXPECT_EQ(stream.value(QStringLiteral("height")).toInt(), 960);
  EXPECT_EQ(stream.value(QStringLiteral("has_b_frames")).toInt(), 0);
  // How many pictures the encoder keeps up with depends on the machine's load (one in three seconds on a
  // machine running eight test suites at once); the rate never exceeds 10.
  EXPECT_GE(video.frames, 1);
  EXPECT_LE(video.frames, video.duration * 10 + 1) << "at most 10 frames a second";

  const std::vector<int16_t> silence(48000, 0);
  const auto exported = audio::mp4mux::remux_video_with_audio(file.toStdString(), silence,
                                                               path("export.mp4").toStdString());
  EXPECT_TRUE(exported) << exported.error().text();
}

TEST_F(WindowRecorderTest, WithoutACompleteFrameStopLeavesNoFile) {
  TestWindow hidden(QStringLiteral("Never shown"), 640, 480, {QStringLiteral("--unmapped")});
  const QString file = path("empty.mp4");
  ASSERT_EQ(start(hidden, file), std::nullopt);
  // Read a few times and found nothing whole to write.
  ASSERT_TRUE(test::waitFor([&] { return recorder.windowReads() >= 3; }));
  EXPECT_EQ(recorder.picturesWritten(), 0);
  EXPECT_EQ(stop(), std::nullopt);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(stop(), std::nullopt) << "stop when idle";
}

TEST_F(WindowRecorderTest, AWindowDestroyedMidCaptureKeepsTheFramesSoFar) {
  test::LoggedMessages logged;
  TestWindow window(QStringLiteral("Closing"), 640, 480, {QStringLiteral("--animate")});
  const QString file = path("closing.mp4");
  ASSERT_EQ(start(window, file), std::nullopt);
  ASSERT_TRUE(test::waitForPictures(recorder));
  window.close();
  EXPECT_TRUE(test::waitFor([&] { return logged.contains(QStringLiteral("WindowRecorder: stream stopped with error: ")); }));
  EXPECT_TRUE(recorder.recordingFlag());
  EXPECT_EQ(stop(), file);
  const auto kept = probeVideo(file);
  EXPECT_GE(kept.frames, 1) << qPrintable(kept.errors);
}

// The disk fills while the window is recorded: what reached the disk plays, as after a crash, and is kept.
TEST_F(WindowRecorderTest, AVideoWhoseDiskFillsIsKeptAsFarAsItWasWritten) {
  test::SmallDisk disk(path("disk").toStdString(), 16 * 1000 * 1000);
  MINUTARI_REQUIRE_MOUNT(disk);
  test::LoggedMessages logged;
  TestWindow window(QStringLiteral("Animated"), 640, 480, {QStringLiteral("--animate")});
  const QString file = path("disk/meeting.window.mp4");
  ASSERT_EQ(start(window, file), std::nullopt);
  ASSERT_TRUE(test::waitFor([&] { return probeVideo(file).frames >= 1; }, 30000)) << "a first fragment on disk";
  disk.fill_leaving(0);
  ASSERT_TRUE(test::waitFor([&] { return logged.contains(QStringLiteral("WindowRecorder: frame not written: ")); }, 30000));
  EXPECT_EQ(stop(), file);
  const auto kept = probeVideo(file);
  EXPECT_GE(kept.frames, 1) << qPrintable(kept.errors);
  EXPECT_TRUE(writeFailure) << "the stop says why the video ends early";
}

// A write refused for another reason than a full disk (here the process's file size limit, EFBIG): the
// video is kept as far as it was written, and the stop says what failed.
TEST_F(WindowRecorderTest, AVideoWhoseWritingIsRefusedIsKeptWithTheReason) {
  test::LoggedMessages logged;
  TestWindow window(QStringLiteral("Animated"), 640, 480, {QStringLiteral("--animate")});
  const QString file = path("meeting.window.mp4");
  ASSERT_EQ(start(window, file), std::nullopt);
  ASSERT_TRUE(test::waitFor([&] { return probeVideo(file).frames >= 1; }, 30000)) << "a first fragment on disk";
  {
    const test::FileSizeLimit limit(QFileInfo(file).size());
    ASSERT_TRUE(test::waitFor([&] { return logged.contains(QStringLiteral("WindowRecorder: frame not written: ")); }, 30000));
    EXPECT_EQ(stop(), file);
  }
  const auto kept = probeVideo(file);
  EXPECT_GE(kept.frames, 1) << qPrintable(kept.errors);
  ASSERT_TRUE(writeFailure);
  EXPECT_TRUE(writeFailure->contains(QString::fromLocal8Bit(strerror(EFBIG)))) << writeFailure->toStdString();
}

TEST_F(WindowRecorderTest, AFailedStartLeavesNoFileAndReleasesTheWindow) {
  TestWindow window(QStringLiteral("Target"), 640, 480, {QStringLiteral("--animate")});
  QFile notAFolder(path("plain-file"));
  ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  notAFolder.close();
  const QString unwritable = path("plain-file/video.mp4");
  const auto error = start(window, unwritable);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->startsWith(QStringLiteral("Video writer failed: "))) << error->toStdString();
  EXPECT_FALSE(recorder.recordingFlag());
  EXPECT_FALSE(QFile::exists(unwritable));
  ASSERT_EQ(start(window, path("after.mp4")), std::nullopt) << "the failed start held nothing";
  ASSERT_TRUE(test::waitForPictures(recorder));
  EXPECT_TRUE(stop());
}

TEST_F(WindowRecorderTest, AStartDuringAStopWaitsForIt) {
  TestWindow window(QStringLiteral("Twice"), 640, 480, {QStringLiteral("--animate")});
  ASSERT_EQ(start(window, path("first.mp4")), std::nullopt);
  ASSERT_TRUE(test::waitForPictures(recorder));
  QStringList order;
  recorder.stop([&](std::optional<FilePath> file, std::optional<QString>) {
    order.append(file ? QStringLiteral("stopped") : QStringLiteral("lost"));
  });
  recorder.start({window.id(), QStringLiteral("Twice"), QSizeF(640, 480)}, path("second.mp4"),
                 [&](std::optional<QString> error) { order.append(error ? *error : QStringLiteral("started")); });
  ASSERT_TRUE(test::waitFor([&] { return order.size() == 2; }, 30000));
  EXPECT_EQ(order, (QStringList{QStringLiteral("stopped"), QStringLiteral("started")}));
  ASSERT_TRUE(test::waitForPictures(recorder));
  EXPECT_EQ(stop(), path("second.mp4"));
  EXPECT_GE(probeVideo(path("first.mp4")).frames, 1);
}

}  // namespace
}  // namespace minutari::app
