#pragma once

#include "tests/app/testing/OwnedProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace minutari::system_test {

// A plain capture of one source of the audio server running beside the application, as 16-bit mono samples
// at `rate`: what was really heard, against which a saved track is judged. Its buffer holds minutes at that
// rate, so a stall of the server loses none of what the server made of the time.
class HeardSource {
 public:
  HeardSource(const QString& source, int rate);
  ~HeardSource();
  HeardSource(const HeardSource&) = delete;
  HeardSource& operator=(const HeardSource&) = delete;

  // Ends the capture; what it heard stays readable.
  void stop();
  // What it heard so far.
  QByteArray samples() const;
  qint64 pid() const { return capture_.processId(); }

 private:
  QTemporaryDir dir_;
  QString path_;
  test::OwnedProcess capture_;
};

}  // namespace minutari::system_test
