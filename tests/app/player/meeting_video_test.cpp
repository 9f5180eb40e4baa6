#include "app/player/MeetingAudioPlayer.h"
#include "app/player/MeetingVideo.h"
#include "app/platform/video/VideoFile.h"
#include "app/player/VideoView.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/ManualOutputClock.h"
#include "tests/app/testing/PlayerFixture.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace minutari::app {
namespace {

constexpr int fps = 10;
constexpr int counterBits = 6;
constexpr int block = 8;

// A video whose every frame shows its own number as a row of black and white blocks (bit 0 at the left),
// keyframes every 5 frames, so that reading a frame back tells exactly which one was decoded.
QString counterVideo(const QString& path, int frames) {
  QByteArray raw;
  const int width = block * counterBits;
  const int height = 2 * block;
  for (int n = 0; n < frames; ++n) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const char value = ((n >> (x / block)) & 1) != 0 ? char(255) : char(0);
        raw.append(value).append(value).append(value);
      }
    }
  }
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-s"),
                QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("-r"), QString::number(fps),
                QStringLiteral("-i"), QStringLiteral("-"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-qp"), QStringLiteral("0"), QStringLiteral("-g"), QStringLiteral("5"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv444p"), path});
  ffmpeg.waitForStarted();
  ffmpeg.write(raw);
  ffmpeg.closeWriteChannel();
  ffmpeg.waitForFinished(60000);
  if (ffmpeg.exitCode() != 0) throw std::runtime_error(ffmpeg.readAllStandardError().toStdString());
  return path;
}

int counterOf(const QImage& frame) {
  int n = 0;
  for (int bit = 0; bit < counterBits; ++bit) {
    if (qGray(frame.pixel(bit * block + block / 2, block)) > 128) n |= 1 << bit;
  }
  return n;
}

class MeetingVideoTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
};

TEST_F(MeetingVideoTest, FrameAtGivesTheFrameShownAtThatTimeForwardsAndBack) {
  auto file = VideoFile::open(counterVideo(dir.filePath(QStringLiteral("counter.mp4")), 40));
  ASSERT_TRUE(file && *file) << (file ? "no video stream" : file.error().toStdString());
  EXPECT_NEAR((*file)->durationSecs(), 4.0, 0.11);
  for (const auto& [secs, frame] : {std::pair{0.0, 0}, {0.05, 0}, {0.1, 1}, {0.95, 9}, {1.0, 10}, {3.95, 39},
                                    {0.3, 3}, {3.0, 30}, {1.23, 12}, {-1.0, 0}, {10.0, 39}}) {
    const auto& shown = (*file)->frameAt(secs);
    ASSERT_FALSE(shown.image.isNull()) << secs;
    EXPECT_EQ(counterOf(shown.image), frame) << secs;
  }
}

TEST_F(MeetingVideoTest, AFileWithoutVideoIsNoVideoAndAnUnreadableOneIsAnError) {
  const QString audio = dir.filePath(QStringLiteral("audio.m4a"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                         QStringLiteral("-f"), QStringLiteral("lavfi"),
                                                         QStringLiteral("-i"), QStringLiteral("sine=duration=1"),
                                                         audio}),
            0);
  auto none = VideoFile::open(audio);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, nullptr);
  EXPECT_FALSE(VideoFile::open(dir.filePath(QStringLiteral("missing.mp4"))));
}

TEST_F(MeetingVideoTest, TheThreadShowsTheFrameOfTheClocksTime) {
  auto file = VideoFile::open(counterVideo(dir.filePath(QStringLiteral("counter.mp4")), 30));
  ASSERT_TRUE(file && *file);
  std::atomic<double> clock{0.0};
  MeetingVideo video(std::move(*file), [&] { return clock.load(); });
  for (const auto& [secs, frame] : {std::pair{0.0, 0}, {1.55, 15}, {0.42, 4}, {2.9, 29}}) {
    clock = secs;
    EXPECT_TRUE(test::waitFor([&] {
      const QImage shown = video.currentFrame();
      return !shown.isNull() && counterOf(shown) == frame;
    })) << secs;
  }
}

TEST_F(MeetingVideoTest, ThePlayerKeepsTheVideoInStepAndLastsAsLongAsItsLongestTrack) {
  fake::FakeCore core;
  test::ScriptedPlayback playback(core);
  test::ManualOutputClock clock;
  MeetingAudioPlayer player(clock.factory());
  auto meeting = playback.meeting(QStringLiteral("A"), 1.0, 1.5);
  meeting.windowPath = counterVideo(dir.filePath(QStringLiteral("window.mp4")), 30);
  player.load(meeting);
  ASSERT_TRUE(test::waitForLoad(player));
  EXPECT_TRUE(player.hasVideo());
  ASSERT_NE(player.video(), nullptr);
  EXPECT_NEAR(player.durationSecs(), 3.0, 0.11);
  player.seek(2100);
  EXPECT_TRUE(test::waitFor([&] {
    const QImage shown = player.video()->currentFrame();
    return !shown.isNull() && counterOf(shown) == 21;
  }));
}

TEST(VideoView, AFrameOfAnotherShapeIsShownWholeOnBlack) {
  EXPECT_EQ(VideoView::fittedRect(QSizeF(640, 480), QRectF(0, 0, 320, 180)), QRectF(40, 0, 240, 180));
  EXPECT_EQ(VideoView::fittedRect(QSizeF(1920, 1080), QRectF(0, 0, 200, 200)), QRectF(0, 43.75, 200, 112.5));
  EXPECT_TRUE(VideoView::fittedRect(QSizeF(), QRectF(0, 0, 200, 200)).isEmpty());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("white.mp4"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                               QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("color=c=white:s=64x48:d=1"), QStringLiteral("-pix_fmt"),
                               QStringLiteral("yuv420p"), path}),
            0);
  auto file = VideoFile::open(path);
  ASSERT_TRUE(file && *file);
  MeetingVideo video(std::move(*file), [] { return 0.5; });
  ASSERT_TRUE(test::waitFor([&] { return !video.currentFrame().isNull(); }));
  VideoView view;
  view.resize(320, 180);
  view.setVideo(&video);
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(qGray(shown.pixel(160, 90)), 255);
  EXPECT_EQ(shown.pixel(20, 90), qRgb(0, 0, 0));
  EXPECT_EQ(shown.pixel(300, 90), qRgb(0, 0, 0));
  EXPECT_GT(qGray(shown.pixel(45, 90)), 240);
}

}  // namespace
}  // namespace minutari::app
