#include "app/settings/SelfStoppingPoll.h"

namespace minutari::app {

SelfStoppingPoll::SelfStoppingPoll(QObject* owner, std::function<void()> refresh, std::function<bool()> inProgress)
    : owner_(owner), refresh_(std::move(refresh)), inProgress_(std::move(inProgress)) {}

void SelfStoppingPoll::start() {
  refresh_();
  stop();
  auto* timer = new QTimer(owner_);
  timer->setInterval(intervalMs);
  // The tick runs only while the owner (whose member this poll is) still exists.
  QObject::connect(timer, &QTimer::timeout, owner_, [this, owner = owner_] {
    if (owner) tick();
  });
  timer->start();
  timer_ = timer;
}

void SelfStoppingPoll::stop() {
  QTimer* timer = timer_;
  timer_ = nullptr;
  if (timer == nullptr) return;
  // A tick may be the one stopping its own timer: the timer goes once its signal has returned.
  timer->stop();
  timer->deleteLater();
}

void SelfStoppingPoll::tick() {
  refresh_();
  if (!inProgress_()) stop();
}

}  // namespace minutari::app
