#include "core/transcribe/whisper.hpp"

#include "core/audio/vad.hpp"
#include "core/engines/whisper_loop.hpp"
#include "core/log.hpp"
#include "core/models/check.hpp"
#include "core/processors.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace minutari::transcribe::whisper {
namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::whisper";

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

// A segment as one window's result gives it: times in centiseconds from the window's start; no text when the
// engine gave none.
struct WindowSegment {
  std::optional<std::string> text;
  int64_t start_cs = 0;
  int64_t end_cs = 0;
};

int64_t window_centiseconds(Window window) {
  return static_cast<int64_t>((window.end - window.begin) / (sample_rate / 100));
}

// A segment as a decoder times it: seconds from the window's start; no text when the engine gave none.
struct TimedText {
  std::optional<std::string> text;
  float start = 0;
  float duration = 0;
};

// A window's segments on the grid of 10 ms. Without timed segments, a text alone (a model without timestamp
// tokens) is one segment over the whole window.
std::vector<WindowSegment> window_pieces(std::span<const TimedText> timed, std::string_view whole_text,
                                         Window window) {
  std::vector<WindowSegment> pieces;
  for (std::size_t i = 0; i < timed.size(); ++i) {
    const int64_t start_cs = centiseconds(timed[i].start);
    int64_t end_cs = centiseconds(timed[i].start + timed[i].duration);
    // A last segment that the end of text closed has no timestamp of its own, no length; it lasts to the end of
    // the window, as the recogniser it stands in for has it.
    if (i + 1 == timed.size() && end_cs <= start_cs) end_cs = std::max(start_cs, window_centiseconds(window));
    pieces.push_back({timed[i].text, start_cs, end_cs});
  }
  if (pieces.empty() && !whole_text.empty()) {
    pieces.push_back({std::string(whole_text), 0, window_centiseconds(window)});
  }
  return pieces;
}

// Decodes one window with the engine's recognizer. Several windows may be decoded at once on one recognizer: its
// sessions allow concurrent runs and a stream belongs to one window. (The engine copies its unchanged decoding
// settings into the shared decoder at every decode: concurrent writes of the same values.)
Result<std::vector<WindowSegment>> decode_window(const engines::sherpa::Api& api,
                                                 const engines::sherpa::SherpaOnnxOfflineRecognizer* recognizer,
                                                 std::span<const float> samples, Window window) {
  const auto* stream_handle = api.create_offline_stream(recognizer);
  if (!stream_handle) return std::unexpected(Error("the engine gave no stream").context("create_state"));
  Stream stream{&api, stream_handle};
  api.accept_waveform_offline(stream.stream, static_cast<int32_t>(sample_rate), samples.data() + window.begin,
                              static_cast<int32_t>(window.end - window.begin));
  api.decode_offline_stream(recognizer, stream.stream);
  const auto* result_handle = api.get_offline_stream_result(stream.stream);
  if (!result_handle) return std::unexpected(Error("the engine gave no result").context("whisper full"));
  ResultHandle result{&api, result_handle};

  std::vector<TimedText> timed;
  const auto* r = result.result;
  if (r->segment_count > 0 && r->segment_timestamps && r->segment_durations && r->segment_texts_arr) {
    for (int32_t i = 0; i < r->segment_count; ++i) {
      const char* text = r->segment_texts_arr[i];
      timed.push_back({text ? std::optional<std::string>(text) : std::nullopt, r->segment_timestamps[i],
                       r->segment_durations[i]});
    }
  }
  return window_pieces(timed, r->text ? r->text : "", window);
}

// Decodes one window with our own loop; windows may be decoded at once on one loop.
Result<std::vector<WindowSegment>> decode_window_own(const engines::whisper::DecodingLoop& loop,
                                                     std::span<const float> samples, Window window) {
  auto decoded = loop.decode(samples.subspan(window.begin, window.end - window.begin));
  if (!decoded) return std::unexpected(Error(decoded.error()).context("whisper full"));
  std::vector<TimedText> timed;
  for (auto& segment : decoded->segments) timed.push_back({std::move(segment.text), segment.start, segment.duration});
  std::string whole_text;
  for (const auto& piece : decoded->pieces) whole_text += piece;
  return window_pieces(timed, whole_text, window);
}

// One window's decoding, by whichever decoder the pass uses.
using WindowDecoder = std::function<Result<std::vector<WindowSegment>>(Window)>;

// Appends a window's segments, shifted by the window's start, and announces each.
Status append_window(const std::vector<WindowSegment>& pieces, Window window, std::vector<Segment>& segments,
                     const SegmentCallback& new_segment) {
  const int64_t offset_cs = static_cast<int64_t>(window.begin / (sample_rate / 100));
  for (const auto& piece : pieces) {
    if (!piece.text) {
      return std::unexpected(
          Error("the engine gave no text").context("seg text " + std::to_string(segments.size())));
    }
    Segment segment{text::trim_white_space(*piece.text), (offset_cs + piece.start_cs) * 10,
                    (offset_cs + piece.end_cs) * 10};
    if (new_segment) new_segment(*piece.text, segment.start_ms, segment.end_ms);
    segments.push_back(std::move(segment));
  }
  return {};
}

// Decodes the windows at once, one thread each; the results stay in window order.
std::vector<Result<std::vector<WindowSegment>>> decode_together(const WindowDecoder& decode,
                                                                 std::span<const Window> windows) {
  std::vector<Result<std::vector<WindowSegment>>> results(windows.size(), std::vector<WindowSegment>{});
  {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < windows.size(); ++i) {
      helpers.emplace_back([&, i] { results[i] = decode(windows[i]); });
    }
    results[0] = decode(windows[0]);
  }
  return results;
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

Parallelism default_parallelism() { return {static_cast<int32_t>(thread_budget()), 1}; }

int32_t decoder_threads(int32_t threads) { return std::clamp(threads, 1, 2); }

Result<std::vector<Segment>> transcribe_at_temp(const ModelFiles& model, std::span<const float> samples,
                                                float temperature, const ProgressCallback& progress,
                                                const SegmentCallback& new_segment) {
  return transcribe_spread(model, samples, temperature, default_parallelism(), progress, new_segment);
}

Result<std::vector<Segment>> transcribe_spread(const ModelFiles& model, std::span<const float> samples,
                                               float temperature, Parallelism parallelism,
                                               const ProgressCallback& progress, const SegmentCallback& new_segment) {
  const auto files = model.all();
  if (samples.empty()) return std::vector<Segment>{};

  auto api = engines::sherpa::api();
  if (!api) return std::unexpected(Error(api.error()).context("WhisperContext::new"));
  if (auto checked = models::verify_model_files(models::Engine::whisper, files); !checked) {
    return std::unexpected(Error(checked.error()).context("WhisperContext::new"));
  }
  const int32_t threads = std::max(parallelism.threads, 1);
  std::optional<engines::whisper::Recognizer> recognizer;
  std::optional<engines::whisper::DecodingLoop> loop;
  WindowDecoder decode;
  if (parallelism.decoder == Decoder::own) {
    if (auto opened = engines::whisper::DecodingLoop::open(model, {threads, decoder_threads(threads)})) {
      loop.emplace(std::move(*opened));
      decode = [&](Window window) { return decode_window_own(*loop, samples, window); };
    } else {
      // A model exported otherwise, or a runtime we have not proven, may still be read by the engine's own
      // recognizer, which names nothing itself and binds whatever the model offers.
      MINUTARI_LOG_WARN("our decoding loop cannot read this model, sherpa-onnx's recognizer reads it instead: {}",
                        opened.error().text());
    }
  }
  if (!decode) {
    MINUTARI_TRY_CTX(created, create_recognizer(**api, model, threads), "WhisperContext::new");
    recognizer.emplace(std::move(created));
    decode = [&](Window window) { return decode_window(**api, recognizer->get(), samples, window); };
  }

  const auto windows = plan_windows(samples.size(), speech_frames(samples), window_limit(temperature));
  MINUTARI_LOG_DEBUG("recognising {} samples in {} windows, {} at once", samples.size(), windows.size(),
                     parallelism.windows_at_once);
  const std::size_t at_once = std::max<std::size_t>(parallelism.windows_at_once, 1);
  std::vector<Segment> segments;
  for (std::size_t first = 0; first < windows.size(); first += at_once) {
    const auto group = std::span(windows).subspan(first, std::min(at_once, windows.size() - first));
    const auto decoded = decode_together(decode, group);
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (!decoded[i]) return std::unexpected(decoded[i].error());
      if (auto appended = append_window(*decoded[i], group[i], segments, new_segment); !appended) {
        return std::unexpected(appended.error());
      }
      if (progress) progress(static_cast<int>((first + i + 1) * 100 / windows.size()));
    }
  }
  return segments;
}

const Recogniser& engine() {
  static const SherpaRecogniser instance;
  return instance;
}

}  // namespace minutari::transcribe::whisper
