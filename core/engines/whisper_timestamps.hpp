#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Whisper's timestamp tokens in greedy decoding, as sherpa-onnx's recognizer applies them: a window reads as
// segments, each opened and closed by a timestamp token (one per 20 ms), and the logits are masked at each step
// so that only a sequence of that form can be chosen.
namespace minutari::engines::whisper {

struct SpecialTokens {
  int64_t end_of_text = 0;
  int64_t no_timestamps = 0;
  // The first timestamp token (0.00 s); every later token is a timestamp.
  int64_t timestamp_begin = 0;
};

// Masks `logits` (over the whole vocabulary) for the token after `tokens`, whose decoded part starts at
// `sample_begin`: the first token is a timestamp no later than `max_initial_timestamp` (none when negative);
// timestamps come in pairs and never go back; text ends with a timestamp; and where the timestamps together are
// likelier than any text token, text is masked.
void apply_timestamp_rules(std::span<float> logits, std::span<const int64_t> tokens, std::size_t sample_begin,
                           const SpecialTokens& special, int64_t max_initial_timestamp);

// One segment: its text tokens and its times in seconds; `end` is negative for a segment that the end of
// text closed.
struct TimedTokens {
  float start = 0;
  float end = 0;
  std::vector<int64_t> tokens;
};

// The segments of a decoded token sequence; segments without text are dropped.
std::vector<TimedTokens> timed_segments(std::span<const int64_t> tokens, const SpecialTokens& special);

}  // namespace minutari::engines::whisper
