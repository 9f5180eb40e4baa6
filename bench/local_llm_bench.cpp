// The local-model binding's own cost per completion: one call through the core's binding and our library
// (lock, text checks, the library's model and file checks, chat layout, copies, the timing line) against the
// same greedy completion made with llama.cpp directly on a model and context already loaded, both on the tiny
// random-weight model of the tests. `ratio` runs the two alternately and reports the overhead in per cent
// (target: under 5).
#include "bench/scratch.hpp"
#include "core/engines/local_llm.hpp"
#include "core/text.hpp"
#include "local_llm/chat_format.hpp"
#include "local_llm/llama_api.hpp"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace minutari;
using bench::ok;

constexpr std::string_view system_prompt = "You write short meeting notes.";
constexpr std::string_view user_prompt = "Alice: the budget is approved.\nBob: I will send the minutes on Friday.";
constexpr uint32_t reply_tokens = 32;

// llama.cpp called directly, as the library calls it, on its own copy of the model.
class DirectCompletion {
 public:
  explicit DirectCompletion(const std::filesystem::path& file) {
    model_ = llama_model_load_from_file(file.c_str(), llama_model_default_params());
    if (!model_) throw std::runtime_error("tiny model did not load");
    vocab_ = llama_model_get_vocab(model_);
    auto params = llama_context_default_params();
    params.n_ctx = static_cast<uint32_t>(llama_model_n_ctx_train(model_));
    params.n_batch = params.n_ctx;
    params.n_ubatch = params.n_ctx;
    // As the library chooses for a model this small.
    params.n_threads = 1;
    params.n_threads_batch = params.n_threads;
    context_ = llama_init_from_model(model_, params);
    if (!context_) throw std::runtime_error("no context");
  }

  std::string complete() {
    std::vector<llama_token> tokens;
    bool first = true;
    for (const auto& piece : local_llm::chat_prompt(local_llm::ChatTemplate::qwen, system_prompt, user_prompt)) {
      std::vector<llama_token> part(piece.text.size() + 1);
      const int32_t count = llama_tokenize(vocab_, piece.text.data(), static_cast<int32_t>(piece.text.size()),
                                           part.data(), static_cast<int32_t>(part.size()), first, piece.markers);
      tokens.insert(tokens.end(), part.begin(), part.begin() + std::max(count, 0));
      first = false;
    }
    llama_memory_clear(llama_get_memory(context_), true);
    llama_decode(context_, llama_batch_get_one(tokens.data(), static_cast<int32_t>(tokens.size())));
    std::string reply;
    const int32_t n_vocab = llama_vocab_n_tokens(vocab_);
    for (uint32_t generated = 0; generated < reply_tokens; ++generated) {
      const float* logits = llama_get_logits_ith(context_, -1);
      llama_token next = static_cast<llama_token>(std::max_element(logits, logits + n_vocab) - logits);
      if (llama_vocab_is_eog(vocab_, next)) break;
      char piece[64];
      const int32_t length = llama_token_to_piece(vocab_, next, piece, sizeof piece, 0, false);
      reply.append(piece, static_cast<std::size_t>(std::max(length, 0)));
      if (generated + 1 == reply_tokens) break;
      llama_decode(context_, llama_batch_get_one(&next, 1));
    }
    return reply;
  }

 private:
  llama_model* model_ = nullptr;
  llama_context* context_ = nullptr;
  const llama_vocab* vocab_ = nullptr;
};

struct Fixture {
  Fixture() : folder("minutari-local-llm-bench"), model(folder.path() / "tiny.gguf") {
    const std::string command = "/usr/bin/python3 " MINUTARI_SOURCE_DIR "/tests/support/tiny_llm_model.py " + model.string();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("tiny model not written");
    setenv(engines::local_llm::path_variable, MINUTARI_LOCAL_LLM_LIBRARY, 1);
    // The first call loads llama.cpp's back ends, which the direct calls then share.
    const auto first = ok(through_binding());
    direct = std::make_unique<DirectCompletion>(model);
    // The binding hands back valid UTF-8; random weights write any bytes.
    if (text::valid_utf8(direct->complete()) != first) throw std::runtime_error("the two ways disagree");
  }

  Result<std::string> through_binding() const {
    return engines::local_llm::call_summarize(model, system_prompt, user_prompt, reply_tokens, 0);
  }

  bench::ScratchFolder folder;
  std::filesystem::path model;
  std::unique_ptr<DirectCompletion> direct;
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void binding_completion(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(ok(f.through_binding()));
}
BENCHMARK(binding_completion)->Unit(benchmark::kMillisecond);

void direct_completion(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.direct->complete());
}
BENCHMARK(direct_completion)->Unit(benchmark::kMillisecond);

double median_ms(std::vector<double> values) {
  std::ranges::nth_element(values, values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2));
  return values[values.size() / 2];
}

// Both alternately, so that both see the same machine state. Medians, because a shared machine's spikes
// (ggml's workers spin while they wait) would otherwise decide the figure.
void ratio(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  using milliseconds = std::chrono::duration<double, std::milli>;
  auto& f = fixture();
  std::vector<double> binding;
  std::vector<double> direct;
  for (auto _ : state) {
    const auto start = clock::now();
    benchmark::DoNotOptimize(ok(f.through_binding()));
    const auto middle = clock::now();
    benchmark::DoNotOptimize(f.direct->complete());
    const auto end = clock::now();
    binding.push_back(milliseconds(middle - start).count());
    direct.push_back(milliseconds(end - middle).count());
  }
  const double binding_ms = median_ms(binding);
  const double direct_ms = median_ms(direct);
  state.counters["binding_ms"] = binding_ms;
  state.counters["direct_ms"] = direct_ms;
  state.counters["overhead_pct"] = 100.0 * (binding_ms / direct_ms - 1.0);
}
BENCHMARK(ratio)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
