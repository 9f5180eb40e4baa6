#pragma once

#include "core/engines/sherpa_whisper.hpp"
#include "core/error.hpp"
#include "core/transcribe/segment.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Local speech recognition: one pass of the Whisper recognizer over 16 kHz mono samples.
namespace minutari::transcribe::whisper {

using engines::whisper::ModelFiles;

// The whole percentage (0..100) of the pass that is done.
using ProgressCallback = std::function<void(int percent)>;
// A segment as the engine delivers it: its text untrimmed and possibly not valid UTF-8, times in ms from the
// first sample of the pass.
using SegmentCallback = std::function<void(std::string_view text, int64_t start_ms, int64_t end_ms)>;

inline constexpr std::size_t sample_rate = 16000;
// Whisper hears 30 s at a time; the engine keeps at most 29.5 s of a stream and drops the rest, so a window
// stays below that.
inline constexpr std::size_t window_samples = 29 * sample_rate;
// The engine has no sampling temperature. A pass above temperature 0 (the loop re-decodes) breaks a repetition
// by decoding shorter windows instead: a third of the normal length.
std::size_t window_limit(float temperature);

// Half-open sample range [begin, end).
struct Window {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const Window&) const = default;
};

// Consecutive windows covering `sample_count` samples, each at most `limit` long. A window that must be cut
// is cut in the middle of the longest pause (a run of non-speech frames of the voice-activity detector,
// 320 samples each) in its second half, or at the limit when that half has none.
std::vector<Window> plan_windows(std::size_t sample_count, const std::vector<bool>& speech_frames,
                                 std::size_t limit);

// One recognition pass over all the samples, in windows cut at pauses; segment times are shifted by their
// window's start. The files must be valid UTF-8 ("non-utf8 model path") and pass the model check; engine
// failures carry the contexts "WhisperContext::new" (opening the model), "create_state" (a window's stream),
// "whisper full" (decoding) and "seg text <i>" (a segment without text). Empty texts stay in the list.
// Every pass opens the model anew: nothing is cached.
Result<std::vector<Segment>> transcribe_at_temp(const ModelFiles& model, std::span<const float> samples,
                                                float temperature, const ProgressCallback& progress,
                                                const SegmentCallback& new_segment);

// Which greedy decoding reads the windows: our own loop over the runtime and models of sherpa-onnx, with the
// encoder and the decoder in sessions of their own, or sherpa-onnx's recognizer, whose one pool of threads for
// both spins between operators. Both read the same text. A pass for our own loop that cannot open the model (an
// export with other names, a runtime other than the proven one) is read by the recognizer, with a warning that
// says why.
enum class Decoder { engine, own };

// How a pass spreads over the processors: the engine's threads, which the windows decoded at once share.
struct Parallelism {
  int32_t threads = 1;
  std::size_t windows_at_once = 1;
  Decoder decoder = Decoder::own;
};

// The threads of our own loop's decoder for a pass of `threads`: its small operators gain nothing from more than
// two, and a pool of more only hands work about.
int32_t decoder_threads(int32_t threads);

// What every pass uses.
Parallelism default_parallelism();

// The same pass with a chosen parallelism; any parallelism gives the same segments.
Result<std::vector<Segment>> transcribe_spread(const ModelFiles& model, std::span<const float> samples,
                                               float temperature, Parallelism parallelism,
                                               const ProgressCallback& progress, const SegmentCallback& new_segment);

// What loop breaking and fallback recognise with: the engine, or a script in tests.
class Recogniser {
 public:
  virtual ~Recogniser() = default;
  virtual Result<std::vector<Segment>> transcribe_at_temp(const ModelFiles& model, std::span<const float> samples,
                                                          float temperature, const ProgressCallback& progress,
                                                          const SegmentCallback& new_segment) const = 0;
};

// The engine behind the interface.
const Recogniser& engine();

}  // namespace minutari::transcribe::whisper
