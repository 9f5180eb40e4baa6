#include "tests/app/testing/ManualClock.h"

#include <algorithm>
#include <vector>

namespace minutari::test {

class ManualClock::ManualTimer final : public Timer {
 public:
  ManualTimer(std::weak_ptr<std::list<std::shared_ptr<Entry>>> timers, std::shared_ptr<Entry> entry)
      : timers_(std::move(timers)), entry_(std::move(entry)) {}
  ~ManualTimer() override {
    if (auto timers = timers_.lock()) timers->remove(entry_);
  }

 private:
  std::weak_ptr<std::list<std::shared_ptr<Entry>>> timers_;
  std::shared_ptr<Entry> entry_;
};

std::unique_ptr<app::RecordingClock::Timer> ManualClock::repeat(std::chrono::milliseconds interval,
                                                                std::function<void()> fire) {
  auto entry = std::make_shared<Entry>(Entry{interval, std::move(fire)});
  timers_->push_back(entry);
  return std::make_unique<ManualTimer>(timers_, entry);
}

int ManualClock::fire(std::chrono::milliseconds interval) {
  // A timer may stop itself or start others while it runs: run the ones running now, if they still are.
  std::vector<std::weak_ptr<Entry>> due;
  for (const auto& entry : *timers_) {
    if (entry->interval == interval) due.push_back(entry);
  }
  int ran = 0;
  for (const auto& weak : due) {
    auto entry = weak.lock();
    if (!entry || std::find(timers_->begin(), timers_->end(), entry) == timers_->end()) continue;
    entry->fire();
    ++ran;
  }
  return ran;
}

bool ManualClock::isRunning(std::chrono::milliseconds interval) const {
  return std::any_of(timers_->begin(), timers_->end(), [&](const auto& entry) { return entry->interval == interval; });
}

}  // namespace minutari::test
