// libminutari_local_llm.so: the core's four-function boundary to llama.cpp. One completion or one embedding
// with a GGUF model file per call; the last model stays loaded, because loading is by far the dearest step.

#include "local_llm/chat_format.hpp"
#include "local_llm/llama_api.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace minutari::local_llm {
namespace {

// Enough for a long transcript and its summary; larger windows only cost memory the summaries never use.
constexpr uint32_t completion_context = 16384;
// Embeddings are of search queries and transcript segments.
constexpr uint32_t embedding_context = 2048;
constexpr uint32_t micro_batch = 512;
// ggml's workers wait by spinning: one per physical core (half the hardware threads) keeps a busy desktop
// responsive, and more than eight rarely helps a model of this size.
constexpr unsigned thread_ceiling = 8;
// Below this many bytes of weights a single thread finishes a step before others could be woken.
constexpr uint64_t single_thread_weights = 64ULL << 20;

struct Failure {
  std::string text;
};

template <typename T>
struct Outcome {
  std::optional<T> value;
  Failure failure;
  static Outcome failed(std::string text) { return {std::nullopt, {std::move(text)}}; }
};

// The engine reports why a step failed only in its log; the error lines since the step began make the message.
std::string engine_errors;
bool continuing_error = false;

void keep_errors(ggml_log_level level, const char* text, void*) {
  const std::string_view line = text ? text : "";
  if (level == GGML_LOG_LEVEL_ERROR) {
    if (!engine_errors.empty()) engine_errors += "; ";
    engine_errors += line;
    continuing_error = true;
  } else if (level == GGML_LOG_LEVEL_CONT && continuing_error) {
    engine_errors += line;
  } else {
    continuing_error = false;
  }
  while (!engine_errors.empty() && std::isspace(static_cast<unsigned char>(engine_errors.back()))) {
    engine_errors.pop_back();
  }
}

// ": " and the errors logged since `engine_errors` was cleared, or nothing.
std::string engine_error() { return engine_errors.empty() ? "" : ": " + engine_errors; }

void start_engine() {
  static std::once_flag started;
  std::call_once(started, [] {
    llama_log_set(keep_errors, nullptr);
    // The CPU back ends are separate libraries beside ggml's own; nothing registers them unless asked.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ggml_backend_load_all_from_path), &info) && info.dli_fname) {
      ggml_backend_load_all_from_path(std::filesystem::path(info.dli_fname).parent_path().c_str());
    }
    llama_backend_init();
  });
}

struct Stamp {
  dev_t device;
  ino_t inode;
  off_t size;
  int64_t modified_ns;
  auto key() const { return std::tie(device, inode, size, modified_ns); }
  bool operator<(const Stamp& other) const { return key() < other.key(); }
  bool operator==(const Stamp& other) const { return key() == other.key(); }
};

std::optional<Stamp> stamp_of(const char* path) {
  struct stat info{};
  if (stat(path, &info) != 0) return std::nullopt;
  return Stamp{info.st_dev, info.st_ino, info.st_size,
               static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// llama.cpp asserts, ending the whole process, wherever a file breaks what it takes for granted; so a file is
// first opened by a child. A file the child could open, or could refuse cleanly, is safe to open here.
std::optional<Failure> refused_by_child(const std::string& path, const Stamp& stamp) {
  static std::set<Stamp> safe;
  if (safe.contains(stamp)) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return Failure{"could not start the model check: " + std::string(std::strerror(errno))};
  if (child == 0) {
    llama_model* model = llama_model_load_from_file(path.c_str(), llama_model_default_params());
    _exit(model ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Failure{"model check: " + std::string(std::strerror(errno))};
  }
  if (WIFEXITED(status)) {
    safe.insert(stamp);
    return std::nullopt;
  }
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return Failure{"model file is corrupt: " + path + " (the loader ended with signal " + std::to_string(signal) + ")"};
}

enum class Use { completion, embedding };

struct Context {
  llama_context* handle = nullptr;
  uint32_t n_ctx = 0;
  uint32_t n_batch = 0;
};

struct LoadedModel {
  std::string path;
  Stamp stamp;
  llama_model* model = nullptr;
  // One per use, made when first needed: an embedding context reserves an output for every token.
  Context completion;
  Context embedding;
};

std::optional<LoadedModel> loaded;

void unload() {
  if (!loaded) return;
  for (auto* context : {loaded->completion.handle, loaded->embedding.handle}) {
    if (context) llama_free(context);
  }
  llama_model_free(loaded->model);
  loaded.reset();
}

Outcome<LoadedModel*> model_for(const char* path) {
  start_engine();
  const auto stamp = stamp_of(path);
  if (!stamp) return Outcome<LoadedModel*>::failed("model file not found: " + std::string(path));
  if (loaded && loaded->path == path && loaded->stamp == *stamp) return {&*loaded, {}};
  unload();
  if (auto refused = refused_by_child(path, *stamp)) return Outcome<LoadedModel*>::failed(refused->text);

  engine_errors.clear();
  llama_model* model = llama_model_load_from_file(path, llama_model_default_params());
  if (!model) {
    return Outcome<LoadedModel*>::failed("failed to load model " + std::string(path) + engine_error());
  }
  loaded = LoadedModel{path, *stamp, model, {}, {}};
  return {&*loaded, {}};
}

Outcome<Context*> context_for(LoadedModel& model, Use use) {
  Context& context = use == Use::completion ? model.completion : model.embedding;
  if (context.handle) return {&context, {}};
  auto params = llama_context_default_params();
  const int32_t trained = llama_model_n_ctx_train(model.model);
  const uint32_t ceiling = use == Use::completion ? completion_context : embedding_context;
  params.n_ctx = trained > 0 ? std::min(static_cast<uint32_t>(trained), ceiling) : ceiling;
  params.n_batch = params.n_ctx;
  // A model that reads the whole text at once needs it in one micro-batch.
  params.n_ubatch = use == Use::completion ? std::min(params.n_ctx, micro_batch) : params.n_ctx;
  const auto threads =
      llama_model_size(model.model) < single_thread_weights
          ? 1
          : static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency() / 2, 1U, thread_ceiling));
  params.n_threads = threads;
  params.n_threads_batch = threads;
  params.embeddings = use == Use::embedding;
  engine_errors.clear();
  context.handle = llama_init_from_model(model.model, params);
  if (!context.handle) {
    return Outcome<Context*>::failed("failed to create a context for " + model.path + engine_error());
  }
  context.n_ctx = llama_n_ctx(context.handle);
  context.n_batch = params.n_batch;
  return {&context, {}};
}

std::optional<Failure> append_tokens(const llama_vocab* vocab, std::string_view text, bool first, bool markers,
                                     std::vector<llama_token>& tokens) {
  if (text.size() > INT32_MAX / 2) return Failure{"prompt too long to tokenise"};
  const auto length = static_cast<int32_t>(text.size());
  const std::size_t start = tokens.size();
  // One token per byte and the start-of-text token nearly always suffice; the engine says when not.
  tokens.resize(start + text.size() + 1);
  int32_t count = llama_tokenize(vocab, text.data(), length, tokens.data() + start,
                                 static_cast<int32_t>(tokens.size() - start), first, markers);
  if (count < 0) {
    tokens.resize(start + static_cast<std::size_t>(-count));
    count = llama_tokenize(vocab, text.data(), length, tokens.data() + start, -count, first, markers);
  }
  if (count < 0) return Failure{"tokenisation failed"};
  tokens.resize(start + static_cast<std::size_t>(count));
  return std::nullopt;
}

std::optional<Failure> decode(Context& context, std::vector<llama_token>& tokens, std::size_t from) {
  engine_errors.clear();
  const auto batch = llama_batch_get_one(tokens.data() + from, static_cast<int32_t>(tokens.size() - from));
  const int32_t status = llama_decode(context.handle, batch);
  if (status == 0) return std::nullopt;
  return Failure{"llama_decode failed with status " + std::to_string(status) + engine_error()};
}

llama_token most_likely(Context& context, const llama_vocab* vocab) {
  const float* logits = llama_get_logits_ith(context.handle, -1);
  const int32_t n_vocab = llama_vocab_n_tokens(vocab);
  return static_cast<llama_token>(std::max_element(logits, logits + n_vocab) - logits);
}

std::string piece_of(const llama_vocab* vocab, llama_token token) {
  std::string piece(32, '\0');
  int32_t length = llama_token_to_piece(vocab, token, piece.data(), static_cast<int32_t>(piece.size()), 0, false);
  if (length < 0) {
    piece.resize(static_cast<std::size_t>(-length));
    length = llama_token_to_piece(vocab, token, piece.data(), static_cast<int32_t>(piece.size()), 0, false);
  }
  piece.resize(static_cast<std::size_t>(std::max(length, 0)));
  return piece;
}

Outcome<std::string> complete(const char* path, const char* system, const char* user, uint32_t max_tokens,
                              uint32_t template_flag) {
  if (template_flag > static_cast<uint32_t>(ChatTemplate::gemma)) {
    return Outcome<std::string>::failed("unknown chat template " + std::to_string(template_flag));
  }
  auto model = model_for(path);
  if (!model.value) return {std::nullopt, model.failure};
  auto context = context_for(**model.value, Use::completion);
  if (!context.value) return {std::nullopt, context.failure};
  Context& completion = **context.value;
  const llama_vocab* vocab = llama_model_get_vocab((*model.value)->model);

  std::vector<llama_token> tokens;
  bool first = true;
  for (const auto& piece : chat_prompt(static_cast<ChatTemplate>(template_flag), system, user)) {
    if (auto failed = append_tokens(vocab, piece.text, first, piece.markers, tokens)) return {std::nullopt, *failed};
    first = false;
  }
  // The marker texts the core watches for to cut a transcript into smaller requests.
  if (tokens.size() + max_tokens > completion.n_ctx) {
    return Outcome<std::string>::failed("prompt does not fit the context: n_tokens = " + std::to_string(tokens.size()) +
                                        " + max_tokens = " + std::to_string(max_tokens) +
                                        " > n_ctx = " + std::to_string(completion.n_ctx));
  }

  llama_memory_clear(llama_get_memory(completion.handle), true);
  if (auto failed = decode(completion, tokens, 0)) return {std::nullopt, *failed};
  std::string reply;
  for (uint32_t generated = 0; generated < max_tokens; ++generated) {
    const llama_token next = most_likely(completion, vocab);
    if (llama_vocab_is_eog(vocab, next)) break;
    reply += piece_of(vocab, next);
    if (generated + 1 == max_tokens) break;
    tokens.push_back(next);
    if (auto failed = decode(completion, tokens, tokens.size() - 1)) return {std::nullopt, *failed};
  }
  return {std::move(reply), {}};
}

Outcome<std::vector<float>> embed(const char* path, const char* text, int32_t option) {
  auto model = model_for(path);
  if (!model.value) return {std::nullopt, model.failure};
  auto context = context_for(**model.value, Use::embedding);
  if (!context.value) return {std::nullopt, context.failure};
  Context& embedding = **context.value;
  const llama_vocab* vocab = llama_model_get_vocab((*model.value)->model);

  std::vector<llama_token> tokens;
  if (auto failed = append_tokens(vocab, text, true, false, tokens)) return {std::nullopt, *failed};
  if (tokens.empty()) return Outcome<std::vector<float>>::failed("nothing to embed");
  if (tokens.size() > embedding.n_batch) {
    return Outcome<std::vector<float>>::failed("text too long to embed: n_tokens = " + std::to_string(tokens.size()) +
                                               " > n_ctx = " + std::to_string(embedding.n_batch));
  }
  const enum llama_pooling_type pooling = llama_pooling_type(embedding.handle);
  if (pooling == LLAMA_POOLING_TYPE_RANK) return Outcome<std::vector<float>>::failed("a ranking model has no embedding");

  llama_memory_clear(llama_get_memory(embedding.handle), true);
  if (auto failed = decode(embedding, tokens, 0)) return {std::nullopt, *failed};
  const float* values = pooling == LLAMA_POOLING_TYPE_NONE ? llama_get_embeddings_ith(embedding.handle, -1)
                                                           : llama_get_embeddings_seq(embedding.handle, 0);
  if (!values) return Outcome<std::vector<float>>::failed("the model gave no embedding");

  std::vector<float> vector(values, values + llama_model_n_embd((*model.value)->model));
  // Option 1 asks for unit length, the form cosine comparisons expect.
  if (option == 1) {
    double norm = 0;
    for (float value : vector) norm += static_cast<double>(value) * value;
    norm = std::sqrt(norm);
    if (norm > 0) {
      for (float& value : vector) value = static_cast<float>(value / norm);
    }
  }
  return {std::move(vector), {}};
}

std::mutex calls;

char* copy_out(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

int32_t fail_with(char** error_slot, const std::string& text) {
  if (error_slot) *error_slot = copy_out(text);
  return 1;
}

}  // namespace
}  // namespace minutari::local_llm

extern "C" {

__attribute__((visibility("default"))) int32_t local_llm_summarize_v2(const char* model_path, const char* system,
                                                                      const char* user, uint32_t max_tokens,
                                                                      uint32_t template_flag, char** reply,
                                                                      char** error) {
  using namespace minutari::local_llm;
  if (!model_path || !system || !user || !reply) return fail_with(error, "missing argument");
  const std::lock_guard guard(calls);
  try {
    auto outcome = complete(model_path, system, user, max_tokens, template_flag);
    if (!outcome.value) return fail_with(error, outcome.failure.text);
    *reply = copy_out(*outcome.value);
    return *reply ? 0 : fail_with(error, "out of memory");
  } catch (const std::exception& exception) {
    return fail_with(error, exception.what());
  }
}

__attribute__((visibility("default"))) int32_t local_llm_embed_v1(const char* model_path, const char* text,
                                                                  int32_t option, float** values, uint32_t* count,
                                                                  char** error) {
  using namespace minutari::local_llm;
  if (!model_path || !text || !values || !count) return fail_with(error, "missing argument");
  const std::lock_guard guard(calls);
  try {
    auto outcome = embed(model_path, text, option);
    if (!outcome.value) return fail_with(error, outcome.failure.text);
    auto* copy = static_cast<float*>(std::malloc(outcome.value->size() * sizeof(float)));
    if (!copy) return fail_with(error, "out of memory");
    std::memcpy(copy, outcome.value->data(), outcome.value->size() * sizeof(float));
    *values = copy;
    *count = static_cast<uint32_t>(outcome.value->size());
    return 0;
  } catch (const std::exception& exception) {
    return fail_with(error, exception.what());
  }
}

__attribute__((visibility("default"))) void local_llm_free(char* text) { std::free(text); }

__attribute__((visibility("default"))) void local_llm_free_floats(float* values, uint32_t) { std::free(values); }
}
