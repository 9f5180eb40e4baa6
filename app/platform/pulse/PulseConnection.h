#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace minutari::app {

// A client of the audio server on a thread of its own, connected to the server the environment names
// (PULSE_SERVER, the client configuration or the session's server); it never spawns a server. Every wait
// has a time-out, so a server that vanished or hangs gives an error instead of a stuck caller. Errors read
// "<call> failed: " followed by the server's text.
class PulseConnection {
 public:
  static constexpr std::chrono::milliseconds defaultTimeout{3000};

  PulseConnection() = default;
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  std::expected<void, QString> connect(std::chrono::milliseconds timeout = defaultTimeout);

  // Holds the client thread's lock: needed around every call into the context and its streams.
  class Lock {
   public:
    explicit Lock(const PulseConnection& connection);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // With the lock held: waits until `operation` is done; `call` names it in the error.
  std::expected<void, QString> wait(pa_operation* operation, const char* call);
  // With the lock held: waits until `ready` holds or the time-out passes; `call` names it in the error.
  std::expected<void, QString> waitFor(const std::function<bool()>& ready, const char* call);
  // With the lock held: waits until `stream`, just connected by `call`, is ready; fails when the server
  // refuses it. The stream's state callback must call `signal`.
  std::expected<void, QString> waitUntilReady(pa_stream* stream, const char* call);
  // Wakes a waiter; callbacks on the client thread call it after changing what a waiter looks at.
  void signal() const;
  // With the lock held: `lost` runs on the client thread once the connection breaks (the server quit or
  // dropped the client); the connection is of no further use then.
  void onLost(std::function<void()> lost) { lost_ = std::move(lost); }

  QString failure(const char* call) const;
  pa_context* context() const { return context_; }
  pa_threaded_mainloop* loop() const { return loop_; }

 private:
  static void onState(pa_context* context, void* userdata);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::chrono::milliseconds timeout_ = defaultTimeout;
  std::function<void()> lost_;
};

}  // namespace minutari::app
