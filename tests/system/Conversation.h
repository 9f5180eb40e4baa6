#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <span>

namespace minutari::system_test {

// Raw 16-bit mono samples at 22050 Hz of two voices taking turns, about a minute long, written into `dir` by
// espeak-ng; the file's path, or an empty text when it could not be made.
QString conversation(const QTemporaryDir& dir);
// Raw samples of the conversation's format holding a steady tone of `hz` at `amplitude` for `seconds`, written
// into `dir` under `name`; the file's path, or an empty text when it could not be written.
QString toneRecording(const QTemporaryDir& dir, const QString& name, double seconds, double hz, double amplitude);

// `samples` of the conversation's format written into `dir` under `name`; the file's path, or an empty text
// when it could not be written.
QString rawRecording(const QTemporaryDir& dir, const QString& name, std::span<const int16_t> samples);

// pacat's arguments that play raw samples of the conversation's format from standard input.
QStringList conversationStream();
// pacat's arguments that play the conversation at `path` as the other side of a call.
QStringList conversationPlayback(const QString& path);

}  // namespace minutari::system_test
