#include "core/transcribe/whisper.hpp"

#include "core/audio/vad.hpp"
#include "core/log.hpp"
#include "core/models/check.hpp"
#include "core/processors.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace minutari::transcribe::whisper {
namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::whisper";

bool valid_utf8_path(const std::filesystem::path& file) {
  const std::string& bytes = file.native();
  return text::valid_utf8(bytes) == bytes;
}

// The detector's speech decisions, or none (cuts at the limit) when it fails.
std::vector<bool> speech_frames(std::span<const float> samples) {
  auto decisions = audio::vad::classify(samples);
  if (!decisions) {
    MINUTARI_LOG_DEBUG("windows cut without pauses: {}", decisions.error().text());
    return {};
  }
  return std::move(*decisions);
}

struct Stream {
  const engines::sherpa::Api* api;
  const engines::sherpa::SherpaOnnxOfflineStream* stream;
  ~Stream() { api->destroy_offline_stream(stream); }
};

struct ResultHandle {
  const engines::sherpa::Api* api;
  const engines::sherpa::SherpaOnnxOfflineRecognizerResult* result;
  ~ResultHandle() { api->destroy_offline_recognizer_result(result); }
};

// Engine times are seconds; the pass works, like the recogniser it stands in for, on a grid of 10 ms.
int64_t centiseconds(float seconds) { return std::llround(static_cast<double>(seconds) * 100.0); }

// Decodes one window and appends its segments, shifted by the window's start.
Status decode_window(const engines::sherpa::Api& api, const engines::sherpa::SherpaOnnxOfflineRecognizer* recognizer,
                     std::span<const float> samples, Window window, std::vector<Segment>& segments,
                     const SegmentCallback& new_segment) {
  const auto* stream_handle = api.create_offline_stream(recognizer);
  if (!stream_handle) return std::unexpected(Error("the engine gave no stream").context("create_state"));
  Stream stream{&api, stream_handle};
  api.accept_waveform_offline(stream.stream, static_cast<int32_t>(sample_rate), samples.data() + window.begin,
                              static_cast<int32_t>(window.end - window.begin));
  api.decode_offline_stream(recognizer, stream.stream);
  const auto* result_handle = api.get_offline_stream_result(stream.stream);
  if (!result_handle) return std::unexpected(Error("the engine gave no result").context("whisper full"));
  ResultHandle result{&api, result_handle};

  const int64_t offset_cs = static_cast<int64_t>(window.begin / (sample_rate / 100));
  auto add = [&](const char* text, int64_t start_cs, int64_t end_cs) -> Status {
    if (!text) {
      return std::unexpected(
          Error("the engine gave no text").context("seg text " + std::to_string(segments.size())));
    }
    Segment segment{text::trim_white_space(text), (offset_cs + start_cs) * 10, (offset_cs + end_cs) * 10};
    if (new_segment) new_segment(text, segment.start_ms, segment.end_ms);
    segments.push_back(std::move(segment));
    return {};
  };

  const auto* r = result.result;
  if (r->segment_count > 0 && r->segment_timestamps && r->segment_durations && r->segment_texts_arr) {
    const auto window_cs = static_cast<int64_t>((window.end - window.begin) / (sample_rate / 100));
    for (int32_t i = 0; i < r->segment_count; ++i) {
      const int64_t start_cs = centiseconds(r->segment_timestamps[i]);
      int64_t end_cs = centiseconds(r->segment_timestamps[i] + r->segment_durations[i]);
      // The engine gives a last segment that the end of text closed, with no timestamp of its own, no length;
      // it lasts to the end of the window, as the recogniser it stands in for has it.
      if (i + 1 == r->segment_count && end_cs <= start_cs) end_cs = std::max(start_cs, window_cs);
      if (auto added = add(r->segment_texts_arr[i], start_cs, end_cs); !added) return added;
    }
    return {};
  }
  // A model without timestamp tokens gives the window's text alone: one segment over the whole window.
  if (r->text && *r->text) {
    return add(r->text, 0, static_cast<int64_t>((window.end - window.begin) / (sample_rate / 100)));
  }
  return {};
}

class SherpaRecogniser final : public Recogniser {
 public:
  Result<std::vector<Segment>> transcribe_at_temp(const ModelFiles& model, std::span<const float> samples,
                                                  float temperature, const ProgressCallback& progress,
                                                  const SegmentCallback& new_segment) const override {
    return whisper::transcribe_at_temp(model, samples, temperature, progress, new_segment);
  }
};

}  // namespace

std::size_t window_limit(float temperature) { return temperature > 0.0f ? window_samples / 3 : window_samples; }

std::vector<Window> plan_windows(std::size_t sample_count, const std::vector<bool>& speech_frames,
                                 std::size_t limit) {
  std::vector<Window> windows;
  std::size_t begin = 0;
  while (begin < sample_count) {
    if (sample_count - begin <= limit) {
      windows.push_back({begin, sample_count});
      break;
    }
    const std::size_t end_limit = begin + limit;
    std::size_t cut = end_limit;
    // Frames lying wholly in the window's second half.
    const std::size_t first = (begin + limit / 2 + audio::vad::frame_samples - 1) / audio::vad::frame_samples;
    const std::size_t last = std::min(end_limit / audio::vad::frame_samples, speech_frames.size());
    std::size_t best_start = 0, best_length = 0, run_start = 0, run_length = 0;
    for (std::size_t frame = first; frame < last; ++frame) {
      if (speech_frames[frame]) {
        run_length = 0;
        continue;
      }
      if (run_length == 0) run_start = frame;
      ++run_length;
      // The later of two equally long pauses: longer windows, fewer of them.
      if (run_length >= best_length) {
        best_start = run_start;
        best_length = run_length;
      }
    }
    if (best_length > 0) cut = (2 * best_start + best_length) * audio::vad::frame_samples / 2;
    windows.push_back({begin, cut});
    begin = cut;
  }
  return windows;
}

Result<std::vector<Segment>> transcribe_at_temp(const ModelFiles& model, std::span<const float> samples,
                                                float temperature, const ProgressCallback& progress,
                                                const SegmentCallback& new_segment) {
  const auto files = model.all();
  for (const auto& file : files) {
    if (!valid_utf8_path(file)) return fail("non-utf8 model path");
  }
  if (samples.empty()) return std::vector<Segment>{};

  auto api = engines::sherpa::api();
  if (!api) return std::unexpected(Error(api.error()).context("WhisperContext::new"));
  if (auto checked = models::verify_model_files(models::Engine::whisper, files); !checked) {
    return std::unexpected(Error(checked.error()).context("WhisperContext::new"));
  }
  MINUTARI_TRY_CTX(recognizer, create_recognizer(**api, model, static_cast<int32_t>(thread_budget())),
                   "WhisperContext::new");

  const auto windows = plan_windows(samples.size(), speech_frames(samples), window_limit(temperature));
  MINUTARI_LOG_DEBUG("recognising {} samples in {} windows", samples.size(), windows.size());
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (auto decoded = decode_window(**api, recognizer.get(), samples, windows[i], segments, new_segment);
        !decoded) {
      return std::unexpected(decoded.error());
    }
    if (progress) progress(static_cast<int>((i + 1) * 100 / windows.size()));
  }
  return segments;
}

const Recogniser& engine() {
  static const SherpaRecogniser instance;
  return instance;
}

}  // namespace minutari::transcribe::whisper
