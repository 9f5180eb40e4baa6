#pragma once

#include "core/transcribe/whisper.hpp"

#include <deque>
#include <ostream>
#include <vector>

namespace minutari::transcribe::whisper {
inline void PrintTo(const Segment& segment, std::ostream* out) {
  *out << "{\"" << segment.text << "\", " << segment.start_ms << ", " << segment.end_ms << "}";
}
}  // namespace minutari::transcribe::whisper

namespace minutari::test {

// A recogniser that answers each pass from a script, in order, and records what it was asked.
class ScriptedRecogniser final : public transcribe::whisper::Recogniser {
 public:
  struct Call {
    std::filesystem::path encoder;
    std::size_t sample_count = 0;
    float first_sample = 0;
    float temperature = 0;
    bool with_callbacks = false;
  };

  mutable std::deque<Result<std::vector<transcribe::whisper::Segment>>> answers;
  mutable std::vector<Call> calls;

  Result<std::vector<transcribe::whisper::Segment>> transcribe_at_temp(
      const transcribe::whisper::ModelFiles& model, std::span<const float> samples, float temperature,
      const transcribe::whisper::ProgressCallback& progress,
      const transcribe::whisper::SegmentCallback& new_segment) const override {
    calls.push_back({model.encoder, samples.size(), samples.empty() ? 0.0f : samples.front(), temperature,
                     progress != nullptr || new_segment != nullptr});
    if (answers.empty()) return fail("script ran out");
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace minutari::test
