#include "core/transcribe/callbacks.hpp"

#include "core/text.hpp"
#include "core/transcribe/state.hpp"

#include <algorithm>

namespace minutari::transcribe::whisper {
namespace {

ProgressCallback progress_from(float base) {
  return [base](int percent) {
    const float done = std::clamp(static_cast<float>(percent) / 100.0f, 0.0f, 1.0f);
    set_progress(std::clamp(base + 0.45f * done, 0.0f, 1.0f));
  };
}

template <class Position>
SegmentCallback preview_at(Position position) {
  return [position = std::move(position)](std::string_view text, int64_t, int64_t end_ms) {
    if (text::valid_utf8(text) != text) return;
    set_segment_preview(position(end_ms), text::trim_white_space(text));
  };
}

}  // namespace

ProgressCallback mic_progress() { return progress_from(0.1f); }

ProgressCallback other_side_progress() { return progress_from(0.55f); }

SegmentCallback other_side_preview() {
  return preview_at([](int64_t end_ms) { return static_cast<uint64_t>(std::max<int64_t>(0, end_ms)); });
}

SegmentCallback mic_preview(std::vector<KeptSpan> spans) {
  return preview_at([spans = std::move(spans)](int64_t end_ms) { return remap_ms(spans, end_ms); });
}

}  // namespace minutari::transcribe::whisper
