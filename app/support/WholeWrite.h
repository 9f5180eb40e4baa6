#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <expected>

namespace minutari::app {

// Writes that say why they failed. Qt reports a write the disk cut short as a success of fewer bytes with
// no error, so its error text reads "Unknown error"; and a buffered QSaveFile whose last flush fails still
// commits, replacing the file with a shorter one. These write through unbuffered devices and go on after a
// short write, so that the write which fails is the one Qt reports, with the system's reason ("No space
// left on device").
namespace WholeWrite {

// All of `bytes` to `file`, which is open with QIODevice::Unbuffered; the system's reason on failure.
std::expected<void, QString> write(QFileDevice& file, QByteArrayView bytes);

// Replaces the file at `path` with `contents` through a temporary file beside it; a failure leaves the old
// file as it was and gives the system's reason.
std::expected<void, QString> save(const QString& path, QByteArrayView contents);

}  // namespace WholeWrite

}  // namespace minutari::app
