#include "tests/system/HeardSource.h"

#include <gtest/gtest.h>

#include <QFile>

namespace minutari::system_test {

HeardSource::HeardSource(const QString& source, int rate) : path_(dir_.filePath(QStringLiteral("heard.raw"))) {
  capture_.setStandardOutputFile(path_);
  capture_.start(QStringLiteral("/usr/bin/parec"),
                 {QStringLiteral("--device=") + source, QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                  QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--raw"), QStringLiteral("--client-name=heard")});
  EXPECT_TRUE(capture_.waitForStarted());
}

HeardSource::~HeardSource() { stop(); }

void HeardSource::stop() {
  capture_.terminate();
  if (!capture_.waitForFinished(5000)) capture_.kill();
  capture_.waitForFinished();
}

QByteArray HeardSource::samples() const {
  QFile file(path_);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace minutari::system_test
