#pragma once

#include "app/recording/BootClock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace minutari::app {

// The recording controller's time: the moment now and its repeating timers. Tests put a clock of their own
// in its place, whose time and timers they move by hand.
class RecordingClock {
 public:
  using Instant = BootClock::time_point;

  // A running timer; destroying it stops it.
  class Timer {
   public:
    virtual ~Timer() = default;
  };

  virtual ~RecordingClock() = default;
  virtual Instant now() const = 0;
  // Calls `fire` on the GUI thread every `interval` until the returned timer is destroyed.
  virtual std::unique_ptr<Timer> repeat(std::chrono::milliseconds interval, std::function<void()> fire) = 0;

  // The boot-time clock and Qt timers on the GUI thread.
  static std::shared_ptr<RecordingClock> system();
};

}  // namespace minutari::app
