// The window video's writer when the file cannot grow any more, checked with ffprobe: the fragments written
// whole before the failure still play.
#include "app/window_capture/HevcFileWriter.h"
#include "tests/app/testing/FileSizeLimit.h"
#include "tests/app/testing/VideoProbe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace minutari::app {
namespace {

constexpr QSize pictureSize(320, 240);

// The size of the last "moof" box at the top level of the MP4 file at `path`; 0 when there is none.
qint64 lastFragmentHeaderSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = file.readAll();
  qint64 found = 0;
  for (qsizetype at = 0; at + 8 <= bytes.size();) {
    const auto size = qFromBigEndian<quint32>(bytes.constData() + at);
    if (size < 8) break;
    if (bytes.mid(at + 4, 4) == "moof") found = size;
    at += size;
  }
  return found;
}

// Feeds a writer 10 pictures a second, each of another colour, from the video's start on.
class PictureFeed {
 public:
  explicit PictureFeed(HevcFileWriter& writer) : writer_(writer) {}

  // Writes the pictures up to the first of second `seconds`, which makes the muxer write out the fragment of
  // the second before it.
  std::expected<void, QString> writeUpTo(int seconds) {
    for (; next_ <= seconds * 10; ++next_) {
      picture_.fill(QColor::fromHsv((next_ * 37) % 360, 200, 200));
      if (auto written = writer_.write(picture_.constBits(), static_cast<int>(picture_.bytesPerLine()), pictureSize,
                                       qint64{next_} * 100'000);
          !written) {
        return written;
      }
    }
    return {};
  }

 private:
  HevcFileWriter& writer_;
  QImage picture_{pictureSize, QImage::Format_ARGB32};
  int next_ = 0;  // in tenths of a second
};

TEST(HevcFileWriter, AFragmentCutShortByAFailedWriteIsCutAwayAndTheWholeOnesStillPlay) {
  struct Case {
    const char* what;
    int wholeSeconds;  // fragments on disk when the next one's writing fails
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& [what, wholeSeconds] : {Case{"the first fragment fails", 0}, Case{"the third fragment fails", 2}}) {
    SCOPED_TRACE(what);
    const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(wholeSeconds));
    auto writer = HevcFileWriter::create(path, pictureSize, 500'000);
    ASSERT_TRUE(writer) << writer.error().toStdString();
    PictureFeed feed(**writer);
    if (wholeSeconds > 0) {
      ASSERT_TRUE(feed.writeUpTo(wholeSeconds));
    }
    const qint64 whole = QFileInfo(path).size();
    const qint64 fragmentHeader = lastFragmentHeaderSize(path);
    EXPECT_EQ(fragmentHeader > 0, wholeSeconds > 0);
    {
      // The next fragment's header is cut before its end (its sample table ends it), or, with none to
      // measure, a little after its start.
      const test::FileSizeLimit limit(whole + (fragmentHeader > 0 ? fragmentHeader - 8 : 100));
      const auto failed = feed.writeUpTo(wholeSeconds + 1);
      ASSERT_FALSE(failed);
      EXPECT_TRUE(failed.error().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << failed.error().toStdString();
      const auto finished = (*writer)->finish();
      ASSERT_FALSE(finished) << "nothing is written after a failure";
      EXPECT_EQ(finished.error(), failed.error());
    }
    EXPECT_EQ(QFileInfo(path).size(), whole) << "cut back to where the last whole fragment ends";
    EXPECT_EQ((*writer)->playable(), wholeSeconds > 0);

    if (wholeSeconds > 0) {
      const auto kept = test::probeVideo(path);
      EXPECT_EQ(kept.frames, wholeSeconds * 10) << qPrintable(kept.errors);
    }
  }
}

}  // namespace
}  // namespace minutari::app
