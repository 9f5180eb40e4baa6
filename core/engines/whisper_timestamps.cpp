#include "core/engines/whisper_timestamps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace minutari::engines::whisper {
namespace {

constexpr float masked = -std::numeric_limits<float>::infinity();
constexpr float seconds_per_timestamp = 0.02f;

void mask(std::span<float> logits, int64_t from, int64_t to) {
  from = std::clamp<int64_t>(from, 0, static_cast<int64_t>(logits.size()));
  to = std::clamp<int64_t>(to, from, static_cast<int64_t>(logits.size()));
  std::fill(logits.begin() + from, logits.begin() + to, masked);
}

// Text is masked where the timestamps, taken together, are likelier than the likeliest text token.
void prefer_timestamps(std::span<float> logits, int64_t timestamp_begin) {
  const auto timestamps = logits.subspan(static_cast<std::size_t>(timestamp_begin));
  const float best_timestamp = *std::max_element(timestamps.begin(), timestamps.end());
  if (best_timestamp == masked) return;
  float sum = 0.0f;
  for (float logit : timestamps) {
    if (logit > masked) sum += std::exp(logit - best_timestamp);
  }
  const float timestamps_together = best_timestamp + std::log(sum);
  const float best_text = *std::max_element(logits.begin(), logits.begin() + timestamp_begin);
  if (timestamps_together > best_text) mask(logits, 0, timestamp_begin);
}

}  // namespace

void apply_timestamp_rules(std::span<float> logits, std::span<const int64_t> tokens, std::size_t sample_begin,
                           const SpecialTokens& special, int64_t max_initial_timestamp) {
  const int64_t begin = special.timestamp_begin;
  logits[static_cast<std::size_t>(special.no_timestamps)] = masked;
  const auto decoded = tokens.subspan(sample_begin);
  const auto is_timestamp = [&](int64_t token) { return token >= begin; };
  const bool last_timestamp = !decoded.empty() && is_timestamp(decoded.back());
  const bool penultimate_timestamp = decoded.size() < 2 || is_timestamp(decoded[decoded.size() - 2]);
  int64_t latest = -1;
  for (int64_t token : decoded) {
    if (is_timestamp(token)) latest = token;
  }
  const bool closing = last_timestamp && !penultimate_timestamp;

  // Timestamps never go back; after a segment's closing one the next may repeat it, to open the next segment.
  if (latest >= 0) mask(logits, begin, closing ? latest : latest + 1);

  if (decoded.empty()) {
    // The window opens with a timestamp.
    mask(logits, 0, begin);
    if (max_initial_timestamp >= 0) mask(logits, begin + max_initial_timestamp + 1, std::ssize(logits));
  } else if (last_timestamp && penultimate_timestamp) {
    // A segment has just opened: its text follows.
    mask(logits, begin, std::ssize(logits));
  } else if (closing) {
    // A segment has just closed: the next opens, or the text ends.
    mask(logits, 0, special.end_of_text);
    mask(logits, special.end_of_text + 1, begin);
  } else {
    prefer_timestamps(logits, begin);
  }
}

std::vector<TimedTokens> timed_segments(std::span<const int64_t> tokens, const SpecialTokens& special) {
  std::vector<TimedTokens> segments;
  TimedTokens current;
  bool open = false;
  for (int64_t token : tokens) {
    if (token == special.end_of_text) break;
    if (token < special.timestamp_begin) {
      if (open) current.tokens.push_back(token);
      continue;
    }
    const float time = static_cast<float>(token - special.timestamp_begin) * seconds_per_timestamp;
    if (open) {
      current.end = time;
      if (!current.tokens.empty()) segments.push_back(std::move(current));
    }
    // A closing timestamp also opens the next segment, which the next timestamp may open anew.
    current = TimedTokens{time, 0, {}};
    open = true;
  }
  if (open && !current.tokens.empty()) {
    current.end = -1;
    segments.push_back(std::move(current));
  }
  return segments;
}

}  // namespace minutari::engines::whisper
