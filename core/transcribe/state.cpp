#include "core/transcribe/state.hpp"

#include <bit>

namespace minutari::transcribe {
namespace {

struct Listener {
  std::atomic<bool> present{false};
  std::mutex mutex;
  StateListener call;
};

Listener& LISTENER() {
  static auto* listener = new Listener();
  return *listener;
}

// One relaxed load when nobody listens.
void notify_listener() {
  auto& listener = LISTENER();
  if (!listener.present.load(std::memory_order_acquire)) return;
  const uint8_t current_stage = stage();
  std::lock_guard lock(listener.mutex);
  if (listener.call) listener.call(current_stage, progress());
}

}  // namespace

GuardedState& STATE() {
  // Never destroyed: detached worker threads may touch it while the process exits.
  static auto* state = new GuardedState();
  return *state;
}

std::atomic<uint32_t>& PROGRESS_BITS() {
  static auto* bits = new std::atomic<uint32_t>(std::bit_cast<uint32_t>(0.0f));
  return *bits;
}

void set_progress(float fraction) {
  PROGRESS_BITS().store(std::bit_cast<uint32_t>(fraction), std::memory_order_relaxed);
  notify_listener();
}

float progress() { return std::bit_cast<float>(PROGRESS_BITS().load(std::memory_order_relaxed)); }

uint8_t stage() {
  return with_state([](const TranscriptionState& s) { return s.stage; });
}

void set_stage(uint8_t stage) {
  with_state([stage](TranscriptionState& s) { s.stage = stage; });
  notify_listener();
}

void begin_job(uint8_t stage, std::string_view meeting_id) {
  with_state([&](TranscriptionState& s) {
    s.stage = stage;
    s.last_error.reset();
    s.current_meeting = std::string(meeting_id);
  });
  notify_listener();
}

void fail_job(std::string message) {
  with_state([&](TranscriptionState& s) {
    s.stage = stage_failed;
    s.last_error = std::move(message);
  });
  notify_listener();
}

std::string current_text() {
  return with_state([](const TranscriptionState& s) { return s.current_text; });
}

std::optional<std::string> current_meeting() {
  return with_state([](const TranscriptionState& s) { return s.current_meeting; });
}

std::string last_error() {
  return with_state([](const TranscriptionState& s) { return s.last_error.value_or(""); });
}

uint64_t position_ms() {
  return with_state([](const TranscriptionState& s) { return s.position_ms; });
}

uint64_t track_total_ms() {
  return with_state([](const TranscriptionState& s) { return s.track_total_ms; });
}

void set_segment_preview(uint64_t position_ms, std::string_view text) {
  with_state([&](TranscriptionState& s) {
    s.position_ms = position_ms;
    if (!text.empty()) s.current_text = text;
  });
}

void begin_track(uint64_t track_total_ms) {
  with_state([&](TranscriptionState& s) {
    s.position_ms = 0;
    s.track_total_ms = track_total_ms;
    s.current_text.clear();
  });
}

void set_state_listener(StateListener listener) {
  auto& state_listener = LISTENER();
  std::lock_guard lock(state_listener.mutex);
  state_listener.present.store(static_cast<bool>(listener), std::memory_order_release);
  state_listener.call = std::move(listener);
}

}  // namespace minutari::transcribe
