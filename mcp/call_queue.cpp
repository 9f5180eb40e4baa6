#include "mcp/call_queue.hpp"

#include <algorithm>

namespace minutari::mcp {

CallQueue::CallQueue(Run run, Write write, Interrupt interrupt)
    : run_(std::move(run)), write_(std::move(write)), interrupt_(std::move(interrupt)), thread_([this] { work(); }) {}

CallQueue::~CallQueue() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CallQueue::submit(ToolCall call) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(call));
  }
  wake_.notify_one();
}

void CallQueue::cancel(const Json& request_id) {
  const std::lock_guard lock(mutex_);
  if (running_ && *running_ == request_id) {
    running_cancelled_ = true;
    interrupt_();
    return;
  }
  std::erase_if(waiting_, [&](const ToolCall& call) { return call.id == request_id; });
}

void CallQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    ToolCall call = std::move(waiting_.front());
    waiting_.pop_front();
    running_ = call.id;
    running_cancelled_ = false;
    lock.unlock();
    const std::string response = run_(call);
    lock.lock();
    const bool cancelled = running_cancelled_;
    running_.reset();
    if (cancelled) continue;
    lock.unlock();
    write_(response);
    lock.lock();
  }
}

}  // namespace minutari::mcp
