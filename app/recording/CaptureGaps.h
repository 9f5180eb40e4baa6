#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace minutari::app {

// The stretches of a recording in which a side had no device to record from, kept so that the saved meeting
// says which part of a track holds only silence: "Microphone disconnected from 0:16 to 0:31", "System audio
// disconnected from 0:16 to the end". Times count from the start, as the recording's clock in the popover does.
class CaptureGaps {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  enum class Side { microphone, systemAudio };

  // A new recording whose tracks begin at `origin`; what an earlier one noted is forgotten.
  void begin(Instant origin);
  // The side has no device from `at` on; nothing changes while it has none already.
  void lost(Side side, Instant at);
  // The side records again from `at` on; nothing changes while it has a device.
  void resumed(Side side, Instant at);
  // One note for each stretch of at least a second, the microphone's first, for a recording that ended at `end`.
  QStringList notes(Instant end) const;

 private:
  struct Gap {
    Side side;
    Instant from;
    std::optional<Instant> to;
  };
  // The side's stretch still without a device, if any.
  Gap* open(Side side);

  Instant origin_{};
  std::vector<Gap> gaps_;
};

}  // namespace minutari::app
