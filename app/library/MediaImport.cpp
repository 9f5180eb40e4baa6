#include "app/library/MediaImport.h"

#include "app/platform/video/ImportAudioExtraction.h"
#include "app/platform/video/ImportVideoExport.h"
#include "app/platform/video/MediaInput.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>

namespace minutari::app {

namespace {

// The file's birth time, else now.
int64_t fileCreationEpoch(const QString& path) {
  const QDateTime born = QFileInfo(path).birthTime();
  return (born.isValid() ? born : QDateTime::currentDateTimeUtc()).toSecsSinceEpoch();
}

}  // namespace

void PreparedImport::cleanup() const {
  QFile::remove(wavPath);
  if (videoPath) QFile::remove(*videoPath);
}

namespace MediaImport {

QString scratchPath(const QString& extension) {
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  return QDir(QDir::tempPath()).filePath(QStringLiteral("mnut-import-%1.%2").arg(uuid, extension));
}

int64_t roundedDuration(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return std::llround(seconds);
}

std::expected<PreparedImport, QString> prepare(const QString& sourcePath) {
  auto input = MediaInput::open(sourcePath);
  if (!input) return std::unexpected(input.error());
  PreparedImport prepared;
  prepared.durationSecs = roundedDuration((*input)->durationSeconds());
  prepared.startedAt = fileCreationEpoch(sourcePath);

  const int audio = (*input)->firstStream(AVMEDIA_TYPE_AUDIO);
  if (audio < 0) {
    return std::unexpected(
        QStringLiteral("The file has no audio track to transcribe. Only audio/video with sound can be imported."));
  }
  prepared.wavPath = scratchPath(QStringLiteral("wav"));
  if (auto extracted = extractMonoWav(sourcePath, audio, prepared.wavPath); !extracted) {
    QFile::remove(prepared.wavPath);
    return std::unexpected(extracted.error());
  }

  // A video that cannot be exported is dropped without a word: the sound alone still makes a meeting.
  if (const int video = (*input)->firstStream(AVMEDIA_TYPE_VIDEO); video >= 0) {
    const QString videoPath = scratchPath(QStringLiteral("mp4"));
    if (exportVideoOnlyH264(sourcePath, video, videoPath)) {
      prepared.videoPath = videoPath;
    } else {
      QFile::remove(videoPath);
    }
  }
  return prepared;
}

}  // namespace MediaImport

}  // namespace minutari::app
