#pragma once

#include "mcp/server.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Tool calls run one after another on a thread of their own, in the order they came, while the input is
// read on: pings are answered and cancellations heard during a long call.
namespace minutari::mcp {

class CallQueue {
 public:
  using Run = std::function<std::string(const ToolCall&)>;    // a call's response line
  using Write = std::function<void(const std::string&)>;      // sends a response line
  using Interrupt = std::function<void()>;                    // stops the running call's reads

  CallQueue(Run run, Write write, Interrupt interrupt);
  // Answers the calls still waiting, then ends the thread.
  ~CallQueue();
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  void submit(ToolCall call);
  // A waiting call is dropped; the running one is interrupted. Neither is answered, as the protocol asks;
  // an id of no waiting or running call changes nothing.
  void cancel(const Json& request_id);

 private:
  void work();

  Run run_;
  Write write_;
  Interrupt interrupt_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_.
  std::deque<ToolCall> waiting_;
  std::optional<Json> running_;
  bool running_cancelled_ = false;
  bool closing_ = false;
  std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace minutari::mcp
