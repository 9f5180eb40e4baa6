#include "app/recording/RecordingClock.h"

#include <QTimer>

namespace minutari::app {

namespace {

class QtTimer final : public RecordingClock::Timer {
 public:
  QtTimer(std::chrono::milliseconds interval, std::function<void()> fire) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(fire));
    timer_.start(interval);
  }

 private:
  QTimer timer_;
};

class SystemClock final : public RecordingClock {
 public:
  Instant now() const override { return BootClock::now(); }
  std::unique_ptr<Timer> repeat(std::chrono::milliseconds interval, std::function<void()> fire) override {
    return std::make_unique<QtTimer>(interval, std::move(fire));
  }
};

}  // namespace

std::shared_ptr<RecordingClock> RecordingClock::system() { return std::make_shared<SystemClock>(); }

}  // namespace minutari::app
