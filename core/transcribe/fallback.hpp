#pragma once

#include "core/transcribe/whisper.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Recognition that falls back to smaller Whisper variants already on disk when a variant fails.
namespace minutari::transcribe::whisper {

// One variant to try: its index, its id for messages and its files.
struct Candidate {
  uint8_t variant = 0;
  std::string_view model_id;
  ModelFiles files;
};

struct Recognised {
  std::vector<Segment> segments;
  uint8_t variant = 0;
};

// Tries the candidates in order, the requested variant first, each with one pass at temperature 0. A failure
// is logged ("whisper <id> failed: <error>") and the next candidate tried; success with another than the
// first is logged as "whisper fell back: <requested id> failed, transcribed with <id>". When every candidate
// failed, the last error. Shared by the other side's pass and the pipeline's microphone pass.
Result<Recognised> recognise_with_fallback(const Recogniser& recogniser, std::span<const Candidate> candidates,
                                           std::span<const float> samples, const ProgressCallback& progress,
                                           const SegmentCallback& new_segment);

// The files of a variant in the models folder, its external weights included. Fails only when the models
// folder can't be resolved.
Result<ModelFiles> model_files_for(uint8_t variant);

}  // namespace minutari::transcribe::whisper

namespace minutari::transcribe {

// Recognition of a whole track: the requested variant, then the smaller variants that are ready, largest
// first. No samples give no segments and the requested variant without touching the disk. Errors: "models dir"
// over the folder's error, or the last candidate's error.
Result<whisper::Recognised> transcribe_with_fallback(const whisper::Recogniser& recogniser, uint8_t variant,
                                                     std::span<const float> samples,
                                                     const whisper::ProgressCallback& progress,
                                                     const whisper::SegmentCallback& new_segment);
// The other side's recognition by the engine, with the other side's progress and preview.
Result<whisper::Recognised> transcribe_with_fallback(uint8_t variant, std::span<const float> samples);

}  // namespace minutari::transcribe
