#include "core/engines/whisper_loop.hpp"

#include "core/engines/whisper_features.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>

namespace minutari::engines::whisper {
namespace {

// The first timestamp may be at most 1 s into the window.
constexpr int64_t max_initial_timestamp = 50;

// The decoder's inputs and outputs by the names that the exports sherpa-onnx reads give them, which the steps
// bind; the encoder's are taken in their order.
constexpr const char* tokens_input = "tokens";
constexpr const char* self_keys_input = "in_n_layer_self_k_cache";
constexpr const char* self_values_input = "in_n_layer_self_v_cache";
constexpr const char* cross_keys_input = "n_layer_cross_k";
constexpr const char* cross_values_input = "n_layer_cross_v";
constexpr const char* offset_input = "offset";
constexpr const char* logits_output = "logits";
constexpr const char* self_keys_output = "out_n_layer_self_k_cache";
constexpr const char* self_values_output = "out_n_layer_self_v_cache";

// Fails, naming the first one missing, unless the decoder has every input and output the steps bind.
Status check_decoder_names(const onnx::Session& decoder) {
  const auto check = [](const std::vector<std::string>& names, std::initializer_list<const char*> wanted,
                        const char* kind) -> Status {
    for (const char* name : wanted) {
      if (std::ranges::find(names, name) == names.end()) {
        return fail(std::string("the decoder has no ") + kind + " named " + name);
      }
    }
    return {};
  };
  if (auto inputs = check(decoder.input_names(),
                          {tokens_input, self_keys_input, self_values_input, cross_keys_input, cross_values_input,
                           offset_input},
                          "input");
      !inputs) {
    return inputs;
  }
  return check(decoder.output_names(), {logits_output, self_keys_output, self_values_output}, "output");
}

std::optional<int64_t> number(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  if (std::from_chars(text.data(), end, value).ptr != end) return std::nullopt;
  return value;
}

std::optional<std::vector<int64_t>> numbers(const std::string& text) {
  std::vector<int64_t> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    auto value = number(text.substr(start, comma - start));
    if (!value) return std::nullopt;
    values.push_back(*value);
    start = comma + 1;
  }
  return values;
}

// The index of the largest logit, the first of equals.
int64_t best(std::span<const float> logits) {
  return std::max_element(logits.begin(), logits.end()) - logits.begin();
}

// One window's decoder state: the cross-attention values bound once, two self-attention caches that the steps
// take turns to read and write, the offset of the next token.
class Steps {
 public:
  Steps(const onnx::Session& decoder, onnx::Binding binding, std::vector<int64_t> cache_shape, int64_t vocabulary)
      : decoder_(&decoder), binding_(std::move(binding)), cache_shape_(std::move(cache_shape)),
        vocabulary_(vocabulary) {
    std::size_t size = 1;
    for (int64_t dimension : cache_shape_) size *= static_cast<std::size_t>(dimension);
    for (auto& cache : caches_) cache.assign(size, 0.0f);
  }

  Status bind_cross(const onnx::OrtValue* keys, const onnx::OrtValue* values) {
    const onnx::Api& api = decoder_->api();
    for (std::size_t i = 0; i < caches_.size(); ++i) {
      MINUTARI_TRY_CTX(value, onnx::tensor_over(api, std::span(caches_[i]), cache_shape_), "self-attention cache");
      cache_values_.push_back(std::move(value));
    }
    MINUTARI_TRY_CTX(offset, onnx::tensor_over(api, std::span(&offset_, 1), std::vector<int64_t>{1}), "offset");
    offset_value_ = std::move(offset);
    for (Status step : {binding_.input(cross_keys_input, keys), binding_.input(cross_values_input, values),
                        binding_.input(offset_input, offset_value_.get())}) {
      if (!step) return step;
    }
    return {};
  }

  // Empties the self-attention cache that the next step reads and sets the offset.
  void restart(int64_t offset) {
    std::fill(caches_[reading_ * 2].begin(), caches_[reading_ * 2].end(), 0.0f);
    std::fill(caches_[reading_ * 2 + 1].begin(), caches_[reading_ * 2 + 1].end(), 0.0f);
    offset_ = offset;
  }

  // Runs `tokens` at the current offset; the logits of the last one, in `logits`. The logits are written into
  // a buffer of ours, shaped for the tokens of this run.
  Status run(std::span<int64_t> tokens, std::vector<float>& logits) {
    const onnx::Api& api = decoder_->api();
    const auto count = static_cast<int64_t>(tokens.size());
    const std::vector<int64_t> token_shape{1, count};
    const std::vector<int64_t> logits_shape{1, count, vocabulary_};
    logits.resize(static_cast<std::size_t>(count * vocabulary_));
    MINUTARI_TRY_CTX(token_value, onnx::tensor_over(api, tokens, token_shape), "tokens");
    MINUTARI_TRY_CTX(logits_value, onnx::tensor_over(api, std::span(logits), logits_shape), "logits");
    const std::size_t writing = 1 - reading_;
    for (Status step : {binding_.input(tokens_input, token_value.get()),
                        binding_.input(self_keys_input, cache_values_[reading_ * 2].get()),
                        binding_.input(self_values_input, cache_values_[reading_ * 2 + 1].get()),
                        binding_.output(logits_output, logits_value.get()),
                        binding_.output(self_keys_output, cache_values_[writing * 2].get()),
                        binding_.output(self_values_output, cache_values_[writing * 2 + 1].get()),
                        binding_.run()}) {
      if (!step) return step;
    }
    reading_ = writing;
    logits.erase(logits.begin(), logits.end() - vocabulary_);
    return {};
  }

  int64_t offset() const { return offset_; }
  void advance(int64_t by) { offset_ += by; }

 private:
  const onnx::Session* decoder_;
  onnx::Binding binding_;
  std::vector<int64_t> cache_shape_;
  int64_t vocabulary_;
  // Keys then values of cache 0, then of cache 1.
  std::array<std::vector<float>, 4> caches_;
  std::vector<onnx::Value> cache_values_;
  std::size_t reading_ = 0;
  int64_t offset_ = 0;
  onnx::Value offset_value_{nullptr, onnx::ValueDeleter{nullptr}};
};

}  // namespace

Result<DecodingLoop::Facts> DecodingLoop::read_facts(const onnx::Session& encoder) {
  Facts facts;
  const auto read = [&](const char* key, int64_t& into) -> Status {
    auto text = encoder.metadata(key);
    auto value = text ? number(*text) : std::nullopt;
    if (!value) return fail(std::string("the model's metadata lacks ") + key);
    into = *value;
    return {};
  };
  int64_t mels = 0, multilingual = 0, no_timestamps = 0, end_of_text = 0;
  for (Status step : {read("n_mels", mels), read("n_vocab", facts.vocabulary), read("n_text_layer", facts.text_layers),
                      read("n_text_ctx", facts.text_context), read("n_text_state", facts.text_state),
                      read("sot", facts.start_of_transcript), read("eot", end_of_text),
                      read("no_timestamps", no_timestamps), read("is_multilingual", multilingual)}) {
    if (!step) return std::unexpected(step.error());
  }
  facts.mels = static_cast<int>(mels);
  facts.multilingual = multilingual != 0;
  facts.special = {end_of_text, no_timestamps, no_timestamps + 1};
  auto sequence = encoder.metadata("sot_sequence");
  auto parsed = sequence ? numbers(*sequence) : std::nullopt;
  if (!parsed || parsed->empty()) return fail("the model's metadata lacks sot_sequence");
  facts.start_sequence = std::move(*parsed);
  if (facts.multilingual) {
    auto languages = encoder.metadata("all_language_tokens");
    auto tokens = languages ? numbers(*languages) : std::nullopt;
    if (!tokens || tokens->empty() || facts.start_sequence.size() < 3) {
      return fail("the model's metadata lacks all_language_tokens");
    }
    facts.languages = std::move(*tokens);
  }
  return facts;
}

Result<DecodingLoop> DecodingLoop::open(const ModelFiles& files, StageThreads threads) {
  MINUTARI_TRY_CTX(encoder, onnx::Session::open(files.encoder, {threads.encoder}), "open the encoder");
  MINUTARI_TRY_CTX(decoder, onnx::Session::open(files.decoder, {threads.decoder}), "open the decoder");
  if (auto named = check_decoder_names(decoder); !named) {
    return std::unexpected(Error(named.error()).context("open the decoder"));
  }
  MINUTARI_TRY_CTX(facts, read_facts(encoder), "read " + files.encoder.string());
  MINUTARI_TRY_CTX(tokens, TokenTable::load(files.tokens), "read the tokens");
  return DecodingLoop(std::move(encoder), std::move(decoder), std::move(facts), std::move(tokens));
}

Result<DecodedWindow> DecodingLoop::decode(std::span<const float> samples) const {
  DecodedWindow window;
  if (samples.empty()) return window;
  const onnx::Api& api = encoder_.api();
  auto features = whisper_features(samples, facts_.mels);
  const std::vector<int64_t> mel_shape{1, features.bins, features.frames};
  MINUTARI_TRY_CTX(mel, onnx::tensor_over(api, std::span(features.values), mel_shape), "features");
  const auto encoder_inputs = encoder_.input_names();
  const auto encoder_outputs = encoder_.output_names();
  if (encoder_inputs.empty() || encoder_outputs.size() < 2) return fail("the encoder has no cross-attention outputs");
  const char* input_names[] = {encoder_inputs[0].c_str()};
  const onnx::OrtValue* inputs[] = {mel.get()};
  const char* output_names[] = {encoder_outputs[0].c_str(), encoder_outputs[1].c_str()};
  MINUTARI_TRY_CTX(cross, encoder_.run(input_names, inputs, output_names), "encoder");

  MINUTARI_TRY_CTX(binding, onnx::Binding::create(decoder_), "decoder");
  Steps steps(decoder_, std::move(binding), {facts_.text_layers, 1, facts_.text_context, facts_.text_state},
              facts_.vocabulary);
  if (auto bound = steps.bind_cross(cross[0].get(), cross[1].get()); !bound) {
    return std::unexpected(Error(bound.error()).context("decoder"));
  }

  std::vector<int64_t> tokens = facts_.start_sequence;
  std::vector<float> logits;
  if (facts_.multilingual) {
    // The likeliest language after the start of the transcript alone.
    int64_t start = facts_.start_of_transcript;
    if (auto ran = steps.run(std::span(&start, 1), logits); !ran) return std::unexpected(ran.error());
    int64_t language = facts_.languages[0];
    for (int64_t candidate : facts_.languages) {
      if (logits[static_cast<std::size_t>(candidate)] > logits[static_cast<std::size_t>(language)]) {
        language = candidate;
      }
    }
    tokens[1] = language;
    window.language = language;
    steps.restart(0);
  }

  const std::size_t sample_begin = tokens.size();
  if (auto ran = steps.run(tokens, logits); !ran) return std::unexpected(ran.error());
  steps.advance(static_cast<int64_t>(sample_begin));
  apply_timestamp_rules(logits, tokens, sample_begin, facts_.special, max_initial_timestamp);
  int64_t next = best(logits);

  // At most 6 tokens a second, and half the decoder's context.
  const auto possible = std::min<int64_t>(static_cast<int64_t>(static_cast<double>(features.spoken_frames) / 100.0 * 6),
                                          facts_.text_context / 2);
  for (int64_t i = 0; i < possible && next != facts_.special.end_of_text; ++i) {
    window.tokens.push_back(next);
    tokens.push_back(next);
    if (auto ran = steps.run(std::span(&tokens.back(), 1), logits); !ran) return std::unexpected(ran.error());
    steps.advance(1);
    if (steps.offset() >= facts_.text_context - 1) break;
    apply_timestamp_rules(logits, tokens, sample_begin, facts_.special, -1);
    next = best(logits);
  }

  for (int64_t token : window.tokens) {
    if (token >= facts_.special.timestamp_begin) continue;
    if (const std::string* text = tokens_.text(token)) window.pieces.push_back(*text);
  }
  for (const auto& segment : timed_segments(window.tokens, facts_.special)) {
    std::string text;
    for (int64_t token : segment.tokens) {
      if (const std::string* piece = tokens_.text(token)) text += *piece;
    }
    const float duration = segment.end < 0 ? 0.0f : std::max(0.0f, segment.end - segment.start);
    window.segments.push_back({std::move(text), segment.start, duration});
  }
  return window;
}

}  // namespace minutari::engines::whisper
