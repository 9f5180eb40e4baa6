#include "app/platform/pulse/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <utility>

namespace minutari::app {

namespace {

// pa_threaded_mainloop_wait has no time-out; a timed event wakes the waiter instead.
struct Deadline {
  explicit Deadline(std::chrono::milliseconds timeout) : end(std::chrono::steady_clock::now() + timeout) {}
  bool passed() const { return std::chrono::steady_clock::now() >= end; }
  std::chrono::steady_clock::time_point end;
};

void wakeLater(pa_threaded_mainloop* loop, std::chrono::milliseconds after) {
  auto* api = pa_threaded_mainloop_get_api(loop);
  timeval when{};
  pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(after.count()) * PA_USEC_PER_MSEC);
  api->time_new(
      api, &when,
      [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* userdata) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
        api->time_free(event);
      },
      loop);
}

}  // namespace

PulseConnection::~PulseConnection() {
  if (loop_ != nullptr) pa_threaded_mainloop_stop(loop_);
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
}

std::expected<void, QString> PulseConnection::connect(std::chrono::milliseconds timeout) {
  timeout_ = timeout;
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) return std::unexpected(QStringLiteral("pa_threaded_mainloop_new failed"));
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Minutari");
  if (context_ == nullptr) return std::unexpected(QStringLiteral("pa_context_new failed"));
  pa_context_set_state_callback(context_, &PulseConnection::onState, this);
  Lock lock(*this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return std::unexpected(failure("pa_context_connect"));
  if (pa_threaded_mainloop_start(loop_) < 0) return std::unexpected(QStringLiteral("pa_threaded_mainloop_start failed"));
  bool broken = false;
  auto ready = waitFor(
      [&] {
        const auto state = pa_context_get_state(context_);
        broken = !PA_CONTEXT_IS_GOOD(state);
        return state == PA_CONTEXT_READY || broken;
      },
      "pa_context_connect");
  if (!ready) return ready;
  if (broken) return std::unexpected(failure("pa_context_connect"));
  return {};
}

PulseConnection::Lock::Lock(const PulseConnection& connection) : loop_(connection.loop()) {
  pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(loop_); }

std::expected<void, QString> PulseConnection::wait(pa_operation* operation, const char* call) {
  if (operation == nullptr) return std::unexpected(failure(call));
  auto finished = waitFor([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, call);
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  if (!finished) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  if (!finished) return finished;
  if (!done) return std::unexpected(failure(call));
  return {};
}

std::expected<void, QString> PulseConnection::waitFor(const std::function<bool()>& ready, const char* call) {
  const Deadline deadline(timeout_);
  while (!ready()) {
    if (deadline.passed()) return std::unexpected(QStringLiteral("%1 failed: Timeout").arg(QLatin1StringView(call)));
    wakeLater(loop_, std::chrono::milliseconds(50));
    pa_threaded_mainloop_wait(loop_);
  }
  return {};
}

std::expected<void, QString> PulseConnection::waitUntilReady(pa_stream* stream, const char* call) {
  bool failed = false;
  auto settled = waitFor(
      [&] {
        const auto state = pa_stream_get_state(stream);
        failed = !PA_STREAM_IS_GOOD(state);
        return state == PA_STREAM_READY || failed;
      },
      call);
  if (!settled) return settled;
  if (failed) return std::unexpected(failure(call));
  return {};
}

void PulseConnection::signal() const { pa_threaded_mainloop_signal(loop_, 0); }

QString PulseConnection::failure(const char* call) const {
  const char* text = context_ == nullptr ? "no context" : pa_strerror(pa_context_errno(context_));
  return QStringLiteral("%1 failed: %2").arg(QLatin1StringView(call), QString::fromUtf8(text));
}

void PulseConnection::onState(pa_context* context, void* userdata) {
  auto* self = static_cast<PulseConnection*>(userdata);
  self->signal();
  if (self->lost_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) std::exchange(self->lost_, nullptr)();
}

}  // namespace minutari::app
