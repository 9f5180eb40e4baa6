#pragma once

#include "app/recording/RecordingClock.h"

#include <list>
#include <memory>

namespace minutari::test {

// A clock whose time and timers the test moves: `advance` changes the time only, `fire` runs the timers
// of one interval once, as a tick of that timer would.
class ManualClock final : public app::RecordingClock {
 public:
  Instant now() const override { return now_; }
  std::unique_ptr<Timer> repeat(std::chrono::milliseconds interval, std::function<void()> fire) override;

  void advance(std::chrono::duration<double> by) {
    now_ += std::chrono::duration_cast<Instant::duration>(by);
  }
  // Runs every timer of `interval` that is running now; returns how many ran.
  int fire(std::chrono::milliseconds interval);
  bool isRunning(std::chrono::milliseconds interval) const;

 private:
  struct Entry {
    std::chrono::milliseconds interval;
    std::function<void()> fire;
  };
  class ManualTimer;

  Instant now_{};
  std::shared_ptr<std::list<std::shared_ptr<Entry>>> timers_ = std::make_shared<std::list<std::shared_ptr<Entry>>>();
};

}  // namespace minutari::test
