#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace minutari::app {

// Follows work the core does on threads of its own (a download, the indexing): refreshes at once, then
// every half second until a refresh finds nothing in progress. At most one timer runs per poll; the timer
// is the owner's child, so it ends with the owner.
class SelfStoppingPoll {
 public:
  static constexpr int intervalMs = 500;

  SelfStoppingPoll(QObject* owner, std::function<void()> refresh, std::function<bool()> inProgress);

  // Refreshes now and (re)starts the timer.
  void start();
  void stop();
  // One tick of the timer: refresh, and stop once nothing is in progress.
  void tick();
  bool isRunning() const { return !timer_.isNull(); }

 private:
  QPointer<QObject> owner_;
  std::function<void()> refresh_;
  std::function<bool()> inProgress_;
  QPointer<QTimer> timer_;
};

}  // namespace minutari::app
