#include "tests/app/testing/VideoProbe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace minutari::test {

VideoProbe probeVideo(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
                                            QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
                                            QStringLiteral("-of"), QStringLiteral("json"), path});
  const bool finished = ffprobe.waitForFinished(30000);
  const QJsonObject json = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
  VideoProbe result{json.value(QStringLiteral("streams")).toArray(),
                    json.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble()};
  result.errors = QStringLiteral("ffprobe %1: %2")
                      .arg(finished ? QStringLiteral("ended with status %1").arg(ffprobe.exitCode()) : ffprobe.errorString(),
                           QString::fromUtf8(ffprobe.readAllStandardError()));
  if (!result.streams.isEmpty()) {
    result.frames = result.streams.first().toObject().value(QStringLiteral("nb_read_packets")).toString().toInt();
  }
  return result;
}

}  // namespace minutari::test
