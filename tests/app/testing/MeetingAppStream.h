#pragma once

#include "tests/app/testing/OwnedProcess.h"

#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

namespace minutari::test {

// pacat run under the name of a meeting application, as the audio server then reports it. When it plays
// without a file it plays the raw samples of `loopedInput` over and over, or silence from /dev/zero. Killed
// at scope exit.
class MeetingAppStream {
 public:
  MeetingAppStream(const QString& binary, const QStringList& arguments, const QString& loopedInput = {});
  ~MeetingAppStream();
  MeetingAppStream(const MeetingAppStream&) = delete;
  MeetingAppStream& operator=(const MeetingAppStream&) = delete;

  int64_t pid() const { return process_.processId(); }
  void stop();

 private:
  QTemporaryDir dir_;
  OwnedProcess feeder_;
  OwnedProcess process_;
};

}  // namespace minutari::test
