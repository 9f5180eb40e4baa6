#include "core/interface/transcription.hpp"

#include "core/transcribe/state.hpp"

namespace minutari::interface {

uint8_t transcribe_stage() { return transcribe::stage(); }

float transcribe_progress() { return transcribe::progress(); }

int64_t transcribe_position_ms() { return static_cast<int64_t>(transcribe::position_ms()); }

int64_t transcribe_track_total_ms() { return static_cast<int64_t>(transcribe::track_total_ms()); }

std::optional<std::string> transcribe_current_meeting() { return transcribe::current_meeting(); }

std::string transcribe_current_text() { return transcribe::current_text(); }

std::string transcribe_last_error() { return transcribe::last_error(); }

}  // namespace minutari::interface
