#pragma once

#include <chrono>

namespace minutari::app {

// The machine's time since it booted, which goes on while it sleeps: the clock the core times both tracks
// by, so that a recording's notes and its elapsed time, timed by it too, stay where the tracks put the audio
// through a suspend.
struct BootClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<BootClock>;
  static constexpr bool is_steady = true;

  static time_point now();
};

}  // namespace minutari::app
