#include "core/transcribe/callbacks.hpp"

#include "core/text.hpp"
#include "core/transcribe/state.hpp"

#include <algorithm>

namespace minutari::transcribe::whisper {
namespace {

constexpr double mic_base = 0.1;
constexpr double other_side_base = 0.55;
constexpr double pass_share = 0.45;

void set_pass_progress(double base, double done) {
  set_progress(static_cast<float>(std::clamp(base + pass_share * std::clamp(done, 0.0, 1.0), 0.0, 1.0)));
}

ProgressCallback progress_from(double base) {
  return [base](int percent) { set_pass_progress(base, static_cast<double>(percent) / 100.0); };
}

template <class Position>
SegmentCallback preview_at(Position position) {
  return [position = std::move(position)](std::string_view text, int64_t, int64_t end_ms) {
    if (text::valid_utf8(text) != text) return;
    set_segment_preview(position(end_ms), text::trim_white_space(text));
  };
}

}  // namespace

ProgressCallback mic_progress() { return progress_from(mic_base); }

ProgressCallback other_side_progress() { return progress_from(other_side_base); }

void set_mic_progress(double done) { set_pass_progress(mic_base, done); }

void set_other_side_progress(double done) { set_pass_progress(other_side_base, done); }

SegmentCallback other_side_preview() {
  return preview_at([](int64_t end_ms) { return static_cast<uint64_t>(std::max<int64_t>(0, end_ms)); });
}

SegmentCallback mic_preview(std::vector<KeptSpan> spans) {
  return preview_at([spans = std::move(spans)](int64_t end_ms) { return remap_ms(spans, end_ms); });
}

}  // namespace minutari::transcribe::whisper
