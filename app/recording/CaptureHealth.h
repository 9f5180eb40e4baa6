#pragma once

#include "app/recording/BootClock.h"

#include <QString>

#include <chrono>
#include <optional>

namespace minutari::app {

// Watches the two levels of a recording for a side that is not being captured: a microphone never heard,
// or a far side silent while the user talks. The clock starts with the recording, so the grace period and
// the limits include the time spent preparing.
class CaptureHealth {
 public:
  using Instant = BootClock::time_point;

  struct Warnings {
    std::optional<QString> mic;
    std::optional<QString> sys;
    bool operator==(const Warnings&) const = default;
  };

  static const QString micWarning;
  static const QString sysWarning;

  void begin(Instant now);
  // The warnings for the levels of this moment; `recording` false (any other phase) clears both.
  // `previous` are the warnings shown so far: they stay during the grace period.
  Warnings evaluate(bool recording, float sys, float mic, Instant now, const Warnings& previous);

 private:
  std::optional<Instant> startedAt_;
  std::optional<Instant> sysLastAudio_;
  std::optional<Instant> micLastAudio_;
};

}  // namespace minutari::app
