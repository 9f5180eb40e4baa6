#include "tests/app/support/MeetingAppStream.h"

#include <gtest/gtest.h>

#include <QFile>

namespace minutari::test {

MeetingAppStream::MeetingAppStream(const QString& binary, const QStringList& arguments) {
  const QString copy = dir_.filePath(binary);
  EXPECT_TRUE(QFile::copy(QStringLiteral("/usr/bin/pacat"), copy));
  process_.setStandardInputFile(QStringLiteral("/dev/zero"));
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.start(copy, QStringList{QStringLiteral("--raw")} + arguments);
  EXPECT_TRUE(process_.waitForStarted());
}

MeetingAppStream::~MeetingAppStream() { stop(); }

void MeetingAppStream::stop() {
  process_.kill();
  process_.waitForFinished();
}

}  // namespace minutari::test
