#pragma once

#include "core/transcribe/compact_speech.hpp"
#include "core/transcribe/whisper.hpp"

#include <vector>

// The progress and live-preview callbacks that recognition passes report through to the worker's state.
namespace minutari::transcribe::whisper {

// The microphone pass fills the progress from 0.1 to 0.55, the other side's pass from 0.55 to 1.
ProgressCallback mic_progress();
ProgressCallback other_side_progress();
// The same, for a pass that knows the fraction (0..1) it has done.
void set_mic_progress(double done);
void set_other_side_progress(double done);

// Each new segment with valid UTF-8 text becomes the preview, trimmed, placed at its end: for the other side
// as it is, for the microphone's compacted speech mapped back onto the microphone track through `spans`.
SegmentCallback other_side_preview();
SegmentCallback mic_preview(std::vector<KeptSpan> spans);

}  // namespace minutari::transcribe::whisper
