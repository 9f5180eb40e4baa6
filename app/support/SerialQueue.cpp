#include "app/support/SerialQueue.h"

#include <pthread.h>

#include <future>

namespace minutari::app {

SerialQueue::SerialQueue(const QString& name) : name_(name), thread_([this] { loop(); }) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SerialQueue::runAndWait(const std::function<void()>& job) {
  if (isCurrent()) return job();
  std::promise<void> done;
  post([&] {
    job();
    done.set_value();
  });
  done.get_future().wait();
}

bool SerialQueue::isIdle() {
  std::lock_guard lock(mutex_);
  return jobs_.empty() && !running_;
}

void SerialQueue::loop() {
  // Linux keeps 15 bytes of a thread's name.
  pthread_setname_np(pthread_self(), name_.left(15).toUtf8().constData());
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      running_ = false;
      wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    job();
  }
}

}  // namespace minutari::app
