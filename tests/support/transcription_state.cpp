#include "tests/support/transcription_state.hpp"

#include "core/transcribe/state.hpp"

namespace minutari::test {

FreshTranscriptionStateAfter::~FreshTranscriptionStateAfter() {
  transcribe::with_state([](transcribe::TranscriptionState& state) { state = {}; });
  transcribe::set_progress(0.0F);
}

}  // namespace minutari::test
