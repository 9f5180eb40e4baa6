#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace minutari::app {

// A named serial queue: one thread of its own runs the posted jobs one after another, in order.
class SerialQueue {
 public:
  explicit SerialQueue(const QString& name);
  // Runs what is queued, then ends the thread.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void post(std::function<void()> job);
  // Runs `job` on the queue after what is already queued and returns when it has run; on the queue's own
  // thread it runs at once.
  void runAndWait(const std::function<void()>& job);
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  // No job is waiting or running.
  bool isIdle();

 private:
  void loop();

  QString name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace minutari::app
