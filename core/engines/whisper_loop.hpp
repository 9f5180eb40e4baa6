#pragma once

#include "core/engines/onnx_session.hpp"
#include "core/engines/sherpa_whisper.hpp"
#include "core/engines/whisper_timestamps.hpp"
#include "core/engines/whisper_tokens.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Our own greedy decoding of Whisper windows over the exported models that sherpa-onnx's recognizer reads,
// reading the same text: the encoder and the decoder in sessions of their own, each with its own threads (the
// encoder's large operators take many; the decoder's small ones would only wait on each other), the encoder's
// cross-attention keys and values bound to the decoder once per window, and the self-attention cache written by
// each step into the buffer that the next step reads.
namespace minutari::engines::whisper {

struct StageThreads {
  int encoder = 1;
  int decoder = 1;
};

// One window's result, as the recognizer's would read.
struct DecodedWindow {
  struct Segment {
    std::string text;
    float start = 0;     // seconds from the window's start
    float duration = 0;  // 0 for a last segment that the end of text closed
  };
  // The language token detected; none (-1) for a model of one language.
  int64_t language = -1;
  // The decoded tokens, timestamps among them, without the end of text.
  std::vector<int64_t> tokens;
  // The text tokens' texts, in order.
  std::vector<std::string> pieces;
  std::vector<Segment> segments;
};

class DecodingLoop {
 public:
  // Fails when a file cannot be opened, the runtime is not the proven one, the decoder lacks an input or output
  // of the names the loop binds, or the encoder lacks the model's facts in its metadata.
  static Result<DecodingLoop> open(const ModelFiles& files, StageThreads threads);

  // Decodes one window of 16 kHz samples (at most 29.5 s are heard); windows may be decoded at once from
  // several threads.
  Result<DecodedWindow> decode(std::span<const float> samples) const;

 private:
  struct Facts {
    int mels = 80;
    int64_t vocabulary = 0, text_layers = 0, text_context = 0, text_state = 0;
    int64_t start_of_transcript = 0;
    bool multilingual = false;
    std::vector<int64_t> start_sequence;
    std::vector<int64_t> languages;
    SpecialTokens special;
  };
  DecodingLoop(onnx::Session encoder, onnx::Session decoder, Facts facts, TokenTable tokens)
      : encoder_(std::move(encoder)), decoder_(std::move(decoder)), facts_(std::move(facts)),
        tokens_(std::move(tokens)) {}
  static Result<Facts> read_facts(const onnx::Session& encoder);

  onnx::Session encoder_;
  onnx::Session decoder_;
  Facts facts_;
  TokenTable tokens_;
};

}  // namespace minutari::engines::whisper
