#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace minutari::system_test {

// Reads a library the way a user's tools would: the database with SQLite, the folder with a listing.
// Nothing here writes.

// The rows `sql` selects, each row's columns joined by " | "; empty when the database cannot be read.
QStringList queryRows(const QString& databasePath, const QString& sql);
// Every value of the first column `sql` selects, as the bytes the database holds (a path need not be UTF-8).
QList<QByteArray> queryBytes(const QString& databasePath, const QString& sql);
// The one value `sql` selects, or nothing.
std::optional<QString> queryValue(const QString& databasePath, const QString& sql);
// What `PRAGMA integrity_check` says.
QString integrityCheck(const QString& databasePath);

// Every row of every table of the database and every file of the library folder with its size, except
// the rows and files that contain one of the texts `leaveOut` (meeting identifiers, file names) and the
// database's own files: two snapshots are equal when nothing else in the library changed.
QStringList librarySnapshot(const QString& libraryDir, const QStringList& leaveOut = {});

// The audio an independent decoder (ffmpeg) reads from `path`, as 16-bit mono samples at `decodedRate`;
// none when it cannot.
constexpr int decodedRate = 8000;
std::optional<QByteArray> decodedSamples(const QString& path);
// Seconds of audio an independent decoder (ffmpeg) reads from `path`; a negative value when it cannot.
double decodedSeconds(const QString& path);
// Seconds of audio in a WAV file that is still being written, from its size and the byte rate in its header.
double wavSeconds(const QString& path);
// Whether ffprobe finds a video stream in the file.
bool hasVideoStream(const QString& path);
// The number of video frames a decoder reads from the file; 0 when it reads none.
int decodedVideoFrames(const QString& path);

// The meeting's column as a user's tools see it; empty when there is no such meeting.
QString meetingField(const QString& databasePath, const QString& id, const QString& column);

}  // namespace minutari::system_test
