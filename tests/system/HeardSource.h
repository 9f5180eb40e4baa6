#pragma once

#include "tests/app/testing/OwnedProcess.h"
#include "tests/system/CallTones.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace minutari::system_test {

// A plain capture of one source of the audio server running beside the application, as 16-bit mono samples
// at `rate`: what was really heard, and when, against which a saved track is judged. Its buffer holds minutes
// at that rate. Where a sample lies in the capture is no clock: after a stall a server hands over only part
// of the stalled time, PipeWire a different part for each source, and what it hands over comes at once. So
// each read is stamped as it comes, and a tone is placed by when its source let it out.
class HeardSource {
 public:
  // `since`: where the capture's times count from, one start for all the captures judged together.
  HeardSource(const QString& source, int rate, std::chrono::steady_clock::time_point since);
  ~HeardSource();
  HeardSource(const HeardSource&) = delete;
  HeardSource& operator=(const HeardSource&) = delete;

  // Ends the capture; what it heard stays readable.
  void stop();
  // What it heard so far.
  QByteArray samples() const;
  // The tones it heard as they came, in seconds from `since` on the machine's clock; a tone that
  // came in a backlog the server handed over at once came at no time of its own and is left out.
  std::vector<HeardTone> tones() const;

 private:
  struct Read {
    double at;
    qint64 bytes;
  };
  void readAll(int from);
  // When the sample `seconds` into the capture came, or none when it came in a backlog.
  std::optional<double> heardAt(double seconds) const;

  int rate_;
  std::chrono::steady_clock::time_point began_;
  QTemporaryDir dir_;
  test::OwnedProcess capture_;
  std::thread reader_;
  mutable std::mutex mutex_;
  QByteArray samples_;
  std::vector<Read> reads_;
};

}  // namespace minutari::system_test
