#pragma once

#include "core/transcribe/whisper.hpp"

#include <span>
#include <vector>

// Repairing the recogniser's habit of repeating one phrase over and over.
namespace minutari::transcribe {

// Marks every segment of each window of 10 consecutive segments that holds fewer than 4 distinct non-empty
// normalised texts, and decodes each marked run of at least 20 s again (`redecode_span`) in place of its
// segments. Never fails: a run whose re-decode fails stays as it was. Fewer than 10 segments come back
// unchanged. `model` made the segments from `samples`.
std::vector<whisper::Segment> break_loops(const whisper::Recogniser& recogniser, const whisper::ModelFiles& model,
                                          std::span<const float> samples,
                                          const std::vector<whisper::Segment>& segments);
std::vector<whisper::Segment> break_loops(const whisper::ModelFiles& model, std::span<const float> samples,
                                          const std::vector<whisper::Segment>& segments);

// Decodes samples [first, last) again at the loop temperature, in pieces of at most 90 s that each open the
// model anew; segment times are shifted onto the whole track. The first failing piece fails the span.
Result<std::vector<whisper::Segment>> redecode_span(const whisper::Recogniser& recogniser,
                                                    const whisper::ModelFiles& model, std::span<const float> samples,
                                                    std::size_t first, std::size_t last);

}  // namespace minutari::transcribe
