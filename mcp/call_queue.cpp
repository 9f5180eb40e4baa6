#include "mcp/call_queue.hpp"

namespace minutari::mcp {

CallQueue::CallQueue(Run run, Write write, Bounds bounds)
    : run_(std::move(run)), write_(std::move(write)), bounds_(bounds), thread_([this] { work(); }) {}

CallQueue::~CallQueue() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    waiting_.clear();
    if (running_) running_stop_.request_stop();
  }
  wake_.notify_one();
  thread_.join();
}

bool CallQueue::submit(ToolCall call) {
  {
    const std::lock_guard lock(mutex_);
    if (waiting_.size() >= bounds_.calls || waiting_bytes_ + call.request.size() > bounds_.bytes) return false;
    waiting_bytes_ += call.request.size();
    waiting_.push_back(std::move(call));
  }
  wake_.notify_one();
  return true;
}

void CallQueue::cancel(const Json& request_id) {
  const std::lock_guard lock(mutex_);
  if (running_ && *running_ == request_id) {
    running_stop_.request_stop();
    return;
  }
  for (auto call = waiting_.begin(); call != waiting_.end();) {
    if (call->id != request_id) {
      ++call;
      continue;
    }
    waiting_bytes_ -= call->request.size();
    call = waiting_.erase(call);
  }
}

void CallQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
    if (closing_) return;
    ToolCall call = std::move(waiting_.front());
    waiting_.pop_front();
    waiting_bytes_ -= call.request.size();
    running_ = call.id;
    running_stop_ = std::stop_source();
    const std::stop_token stop = running_stop_.get_token();
    lock.unlock();
    const std::string response = run_(call, stop);
    lock.lock();
    running_.reset();
    if (stop.stop_requested()) continue;
    lock.unlock();
    write_(response);
    lock.lock();
  }
}

}  // namespace minutari::mcp
