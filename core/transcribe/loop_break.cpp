#include "core/transcribe/loop_break.hpp"

#include "core/log.hpp"
#include "core/transcribe/dedup.hpp"

#include <algorithm>
#include <set>
#include <string>

namespace minutari::transcribe {
namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::loop_break";

constexpr std::size_t loop_window = 10;
constexpr std::size_t loop_distinct_below = 4;
constexpr int64_t redecode_min_ms = 20000;
constexpr std::size_t piece_samples = 90 * whisper::sample_rate;
constexpr float loop_temperature = 0.5f;
constexpr int64_t samples_per_ms = whisper::sample_rate / 1000;

std::vector<bool> mark_loops(const std::vector<whisper::Segment>& segments) {
  std::vector<std::string> keys;
  for (const auto& segment : segments) keys.push_back(normalize_for_dedup(segment.text));
  std::vector<bool> marked(segments.size(), false);
  for (std::size_t start = 0; start + loop_window <= segments.size(); ++start) {
    std::set<std::string_view> distinct;
    for (std::size_t i = start; i < start + loop_window; ++i) {
      if (!keys[i].empty()) distinct.insert(keys[i]);
    }
    if (distinct.size() < loop_distinct_below) std::fill_n(marked.begin() + start, loop_window, true);
  }
  return marked;
}

std::size_t sample_at(int64_t ms) { return static_cast<std::size_t>(std::max<int64_t>(0, ms) * samples_per_ms); }

}  // namespace

Result<std::vector<whisper::Segment>> redecode_span(const whisper::Recogniser& recogniser,
                                                    const whisper::ModelFiles& model, std::span<const float> samples,
                                                    std::size_t first, std::size_t last) {
  std::vector<whisper::Segment> span_segments;
  for (std::size_t begin = std::min(samples.size(), first); begin < last; begin += piece_samples) {
    const std::size_t end = std::min(last, begin + piece_samples);
    auto piece = recogniser.transcribe_at_temp(model, samples.subspan(begin, end - begin), loop_temperature,
                                               nullptr, nullptr);
    if (!piece) return std::unexpected(std::move(piece.error()));
    const auto shift_ms = static_cast<int64_t>(begin) / samples_per_ms;
    for (auto& segment : *piece) {
      segment.start_ms += shift_ms;
      segment.end_ms += shift_ms;
      span_segments.push_back(std::move(segment));
    }
  }
  return span_segments;
}

std::vector<whisper::Segment> break_loops(const whisper::Recogniser& recogniser, const whisper::ModelFiles& model,
                                          std::span<const float> samples,
                                          const std::vector<whisper::Segment>& segments) {
  if (segments.size() < loop_window) return segments;
  const auto marked = mark_loops(segments);
  std::vector<whisper::Segment> result;
  for (std::size_t a = 0; a < segments.size();) {
    if (!marked[a]) {
      result.push_back(segments[a++]);
      continue;
    }
    std::size_t b = a;
    while (b + 1 < segments.size() && marked[b + 1]) ++b;
    const auto run_begin = segments.begin() + static_cast<std::ptrdiff_t>(a);
    const auto run_end = segments.begin() + static_cast<std::ptrdiff_t>(b + 1);
    const int64_t start = segments[a].start_ms;
    const int64_t end = segments[b].end_ms;
    const std::size_t s0 = sample_at(start);
    const std::size_t s1 = std::min(samples.size(), sample_at(end));
    if (end - start >= redecode_min_ms && s0 < s1) {
      auto redecoded = redecode_span(recogniser, model, samples, s0, s1);
      if (redecoded) {
        MINUTARI_LOG_INFO("loop-break: re-decoded loop {}s..{}s ({} segs → {})", s0 / whisper::sample_rate,
                          s1 / whisper::sample_rate, b - a + 1, redecoded->size());
        result.insert(result.end(), redecoded->begin(), redecoded->end());
      } else {
        MINUTARI_LOG_WARN("loop-break re-decode failed: {}", redecoded.error().text());
        result.insert(result.end(), run_begin, run_end);
      }
    } else {
      result.insert(result.end(), run_begin, run_end);
    }
    a = b + 1;
  }
  return result;
}

std::vector<whisper::Segment> break_loops(const whisper::ModelFiles& model, std::span<const float> samples,
                                          const std::vector<whisper::Segment>& segments) {
  return break_loops(whisper::engine(), model, samples, segments);
}

}  // namespace minutari::transcribe
