// The frame grabber on real files: pictures come back upright, scaled down to fit 1600×1000 and never up. The
// turned copy of the small window also has rows of 360 pixels, a width swscale's converters overrun.
#include "app/platform/video/FfmpegFrameGrabber.h"
#include "tests/app/testing/MeetingVideoFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>

namespace minutari::app {
namespace {

// Which corners are bright: with one name, the gallery's only tile sits at the top left.
QList<bool> brightCorners(const QImage& picture) {
  QList<bool> bright;
  for (const auto& [x, y] : {std::pair(0.1, 0.1), std::pair(0.9, 0.1), std::pair(0.1, 0.9), std::pair(0.9, 0.9)}) {
    const QColor colour = picture.pixelColor(static_cast<int>(x * picture.width()), static_cast<int>(y * picture.height()));
    bright.append(qGray(colour.rgb()) > 48);
  }
  return bright;
}

TEST(FfmpegFrameGrabber, PicturesComeBackUprightAndFitIn1600By1000) {
  struct Case {
    const char* what;
    QSize drawn;
    bool turned;
    QSize expected;
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& [what, drawn, turned, expected] : {
           Case{"a large window is scaled down to fit", {2560, 1600}, false, {1600, 1000}},
           Case{"a small window keeps its size", {640, 360}, false, {640, 360}},
           Case{"a turned copy comes back upright", {640, 360}, true, {640, 360}},
           Case{"a turned copy is fitted as shown, not as stored", {2560, 1600}, true, {1600, 1000}},
       }) {
    SCOPED_TRACE(what);
    const QString drawnPath = dir.filePath(QStringLiteral("%1x%2.mp4").arg(drawn.width()).arg(drawn.height()));
    if (!QFile::exists(drawnPath)) {
      ASSERT_TRUE(writeMeetingVideo(drawnPath, GalleryVideo{.names = {QStringLiteral("Anna Schmidt")}, .seconds = 1, .size = drawn}));
    }
    QString path = drawnPath;
    if (turned) {
      path = dir.filePath(QStringLiteral("turned-") + QFileInfo(drawnPath).fileName());
      const auto copied = writeTurnedCopy(drawnPath, path);
      ASSERT_TRUE(copied) << copied.error().toStdString();
    }

    const auto grabber = FfmpegFrameGrabber::open(path);
    ASSERT_TRUE(grabber);
    const std::optional<QImage> picture = grabber->frameAt(0.5);
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::pair(picture->width(), picture->height()), std::pair(expected.width(), expected.height()));
    EXPECT_EQ(picture->format(), QImage::Format_RGBA8888);
    EXPECT_EQ(brightCorners(*picture), (QList<bool>{true, false, false, false})) << "the tile stays at the top left";
  }
}

}  // namespace
}  // namespace minutari::app
