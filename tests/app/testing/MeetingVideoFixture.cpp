#include "tests/app/testing/MeetingVideoFixture.h"

#include "app/window_capture/HevcFileWriter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <cmath>

namespace minutari::app {
namespace {

const QColor accentBlue(60, 130, 240);

QRect tileRect(const GalleryVideo& video, int tile) {
  const int width = video.size.width() / 2;
  const int height = video.size.height() / 2;
  return QRect((tile % 2) * width, (tile / 2) * height, width, height).adjusted(12, 12, -12, -12);
}

QImage galleryFrame(const GalleryVideo& video, int speaking) {
  QImage frame(video.size, QImage::Format_ARGB32);
  frame.fill(QColor(32, 33, 36));
  QPainter painter(&frame);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(30);
  painter.setFont(font);
  for (int tile = 0; tile < video.names.size() && tile < 4; ++tile) {
    const QRect rect = tileRect(video, tile);
    painter.fillRect(rect, QColor(60, 64, 67));
    painter.setPen(Qt::white);
    painter.drawText(rect.adjusted(24, 0, -24, -20), Qt::AlignLeft | Qt::AlignBottom, video.names.at(tile));
    if (tile == speaking) {
      painter.setPen(QPen(accentBlue, 8));
      painter.drawRect(rect.adjusted(4, 4, -4, -4));
    }
  }
  return frame;
}

std::expected<void, QString> ffmpeg(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return std::unexpected(QString::fromUtf8(process.readAllStandardError()));
  }
  return {};
}

}  // namespace

int GalleryVideo::speakingTile(double at) const {
  return static_cast<int>(std::floor(at / turnSeconds)) % std::max<qsizetype>(1, std::min<qsizetype>(4, names.size()));
}

int GalleryVideo::tileCentreX(int tile) const { return (tile % 2) * 500 + 250; }

std::expected<void, QString> writeMeetingVideo(const QString& path, const GalleryVideo& video) {
  auto writer = HevcFileWriter::create(path, video.size, 800'000);
  if (!writer) return std::unexpected(writer.error());
  const auto frames = static_cast<int>(std::lround(video.seconds * video.framesPerSecond));
  int drawn = -1;
  QImage frame;
  for (int index = 0; index < frames; ++index) {
    const double at = static_cast<double>(index) / video.framesPerSecond;
    if (const int speaking = video.speakingTile(at); speaking != drawn) {
      frame = galleryFrame(video, speaking);
      drawn = speaking;
    }
    const auto micros = static_cast<qint64>(std::llround(at * 1e6));
    if (auto written = (*writer)->write(frame.constBits(), static_cast<int>(frame.bytesPerLine()), frame.size(), micros); !written) {
      return written;
    }
  }
  return (*writer)->finish();
}

std::expected<void, QString> writeTurnedCopy(const QString& from, const QString& to) {
  // FFmpeg 5.1 stores a "rotate" tag as a display matrix only when copying, so turning takes two passes.
  const QString turned = to + QStringLiteral(".turned.mp4");
  auto written = ffmpeg({QStringLiteral("-i"), from, QStringLiteral("-vf"), QStringLiteral("transpose=clock"), QStringLiteral("-c:v"),
                         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), turned});
  if (written) {
    written = ffmpeg({QStringLiteral("-i"), turned, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                      QStringLiteral("rotate=90"), to});
  }
  QFile::remove(turned);
  return written;
}

}  // namespace minutari::app
