#include "core/transcribe/state.hpp"

#include <bit>

namespace minutari::transcribe {

GuardedState& STATE() {
  // Never destroyed: detached worker threads may touch it while the process exits.
  static auto* state = new GuardedState();
  return *state;
}

std::atomic<uint32_t>& PROGRESS_BITS() {
  static auto* bits = new std::atomic<uint32_t>(std::bit_cast<uint32_t>(0.0f));
  return *bits;
}

void set_progress(float fraction) { PROGRESS_BITS().store(std::bit_cast<uint32_t>(fraction), std::memory_order_relaxed); }

float progress() { return std::bit_cast<float>(PROGRESS_BITS().load(std::memory_order_relaxed)); }

uint8_t stage() {
  return with_state([](const TranscriptionState& s) { return s.stage; });
}

void set_stage(uint8_t stage) {
  with_state([stage](TranscriptionState& s) { s.stage = stage; });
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

}  // namespace minutari::transcribe
