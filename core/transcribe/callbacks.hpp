#pragma once

#include "core/transcribe/whisper.hpp"

// The progress and live-preview callbacks that recognition passes report through to the worker's state.
namespace minutari::transcribe::whisper {

// The microphone pass fills the progress from 0.1 to 0.55, the other side's pass from 0.55 to 1.
ProgressCallback mic_progress();
ProgressCallback other_side_progress();

// The other side's pass: each new segment with valid UTF-8 text becomes the preview, trimmed, placed at its end.
SegmentCallback other_side_preview();

}  // namespace minutari::transcribe::whisper
