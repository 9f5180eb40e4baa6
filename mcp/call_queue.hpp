#pragma once

#include "mcp/server.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

// Tool calls run one after another on a thread of their own, in the order they came, while the input is
// read on: pings are answered and cancellations heard during a long call. Only a few calls wait, holding a
// bounded amount of text, so a client that sends faster than calls are answered costs neither memory nor
// time without end.
namespace minutari::mcp {

class CallQueue {
 public:
  using Run = std::function<std::string(const ToolCall&, std::stop_token)>;  // a call's response line
  using Write = std::function<void(const std::string&)>;                   // sends a response line

  // How much the waiting calls (not the running one) may hold: calls, and bytes of their requests.
  struct Bounds {
    std::size_t calls;
    std::size_t bytes;
  };

  CallQueue(Run run, Write write, Bounds bounds);
  // The client has gone: the calls still waiting are dropped and the running one is stopped, all unanswered.
  ~CallQueue();
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  // False, and the call is not kept, when the waiting calls are at their bounds.
  bool submit(ToolCall call);
  // A waiting call is dropped; the running one is stopped. Neither is answered, as the protocol asks; an id
  // of no waiting or running call changes nothing.
  void cancel(const Json& request_id);

 private:
  void work();

  Run run_;
  Write write_;
  Bounds bounds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_.
  std::deque<ToolCall> waiting_;
  std::size_t waiting_bytes_ = 0;
  std::optional<Json> running_;
  std::stop_source running_stop_;
  bool closing_ = false;
  std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace minutari::mcp
