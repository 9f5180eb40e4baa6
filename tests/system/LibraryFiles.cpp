#include "tests/system/LibraryFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace minutari::system_test {

namespace {

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

Database openExisting(const QString& path) {
  sqlite3* raw = nullptr;
  const int status = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Database database(raw);
  if (status != SQLITE_OK) return nullptr;
  // The application writes to it meanwhile.
  sqlite3_busy_timeout(raw, 5000);
  return database;
}

QString columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? QString::fromUtf8(text) : QStringLiteral("NULL");
}

}  // namespace

QStringList queryRows(const QString& databasePath, const QString& sql) {
  QStringList rows;
  const Database database = openExisting(databasePath);
  if (!database) return rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database.get(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) return rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    QStringList columns;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) columns.append(columnText(statement, column));
    rows.append(columns.join(QStringLiteral(" | ")));
  }
  sqlite3_finalize(statement);
  return rows;
}

QList<QByteArray> queryBytes(const QString& databasePath, const QString& sql) {
  QList<QByteArray> values;
  const Database database = openExisting(databasePath);
  if (!database) return values;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database.get(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) return values;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    values.append(QByteArray(bytes, sqlite3_column_bytes(statement, 0)));
  }
  sqlite3_finalize(statement);
  return values;
}

std::optional<QString> queryValue(const QString& databasePath, const QString& sql) {
  const QStringList rows = queryRows(databasePath, sql);
  if (rows.isEmpty()) return std::nullopt;
  return rows.front();
}

QString integrityCheck(const QString& databasePath) {
  return queryRows(databasePath, QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n'));
}

QStringList librarySnapshot(const QString& libraryDir, const QStringList& leaveOut) {
  const QString databasePath = libraryDir + QStringLiteral("/db.sqlite");
  QStringList snapshot;
  const auto keep = [&](const QString& text) {
    return std::ranges::none_of(leaveOut, [&](const QString& left) { return text.contains(left); });
  };
  for (const QString& table :
       queryRows(databasePath, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
    for (const QString& row : queryRows(databasePath, QStringLiteral("SELECT * FROM \"%1\"").arg(table))) {
      if (keep(row)) snapshot.append(table + QStringLiteral(": ") + row);
    }
  }
  snapshot.sort();
  QStringList files;
  QDirIterator entries(libraryDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QFileInfo file(entries.next());
    const QString name = QDir(libraryDir).relativeFilePath(file.filePath());
    if (name.startsWith(QStringLiteral("db.sqlite")) || !keep(name)) continue;
    files.append(QStringLiteral("%1 (%2 bytes)").arg(name).arg(file.size()));
  }
  files.sort();
  return snapshot + files;
}

std::optional<QByteArray> decodedSamples(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                          QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                                          QStringLiteral("1"), QStringLiteral("-ar"), QString::number(decodedRate),
                                          QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return std::nullopt;
  return ffmpeg.readAllStandardOutput();
}

double decodedSeconds(const QString& path) {
  const auto samples = decodedSamples(path);
  return samples ? static_cast<double>(samples->size()) / (2.0 * decodedRate) : -1.0;
}

double wavSeconds(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0.0;
  const QByteArray header = file.read(44);
  if (header.size() < 44) return 0.0;
  const auto byteRate = qFromLittleEndian<quint32>(header.constData() + 28);
  return byteRate == 0 ? 0.0 : static_cast<double>(file.size() - 44) / byteRate;
}

bool hasVideoStream(const QString& path) {
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                          QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                          QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                                          QStringLiteral("csv=p=0"), path});
  return probe.waitForFinished(60000) && probe.readAllStandardOutput().trimmed() == "video";
}

int decodedVideoFrames(const QString& path) {
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-count_frames"),
                                          QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                          QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                          QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
  if (!probe.waitForFinished(60000)) return 0;
  return probe.readAllStandardOutput().trimmed().toInt();
}

QString meetingField(const QString& databasePath, const QString& id, const QString& column) {
  return queryValue(databasePath, QStringLiteral("SELECT %1 FROM meetings WHERE id = '%2'").arg(column, id)).value_or(QString());
}

}  // namespace minutari::system_test
