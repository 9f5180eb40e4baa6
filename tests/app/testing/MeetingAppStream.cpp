#include "tests/app/testing/MeetingAppStream.h"

#include <gtest/gtest.h>

#include <QFile>

namespace minutari::test {

MeetingAppStream::MeetingAppStream(const QString& binary, const QStringList& arguments, const QString& loopedInput) {
  const QString copy = dir_.filePath(binary);
  EXPECT_TRUE(QFile::copy(QStringLiteral("/usr/bin/pacat"), copy));
  if (loopedInput.isEmpty()) {
    process_.setStandardInputFile(QStringLiteral("/dev/zero"));
  } else {
    // Ends by itself once pacat is gone and the pipe breaks.
    feeder_.setStandardOutputProcess(&process_);
    feeder_.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("while cat \"$1\"; do :; done"), QStringLiteral("sh"), loopedInput});
    EXPECT_TRUE(feeder_.waitForStarted());
  }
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
