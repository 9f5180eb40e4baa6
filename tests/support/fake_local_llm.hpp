#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

namespace minutari::test {

// One recorded completion request.
struct LocalLlmCall {
  std::string model;
  std::string system;
  std::string user;
  uint32_t max_tokens;
  uint32_t template_flag;
};

// The latest embedding request.
struct LocalLlmEmbedRequest {
  std::string text;
  int32_t option;
};

// The scripted local-model library (tests/engines/fake_local_llm.cpp), made the one the core loads through
// MINUTARI_LOCAL_LLM_PATH. Unscripted completions answer "scripted reply", unscripted embeddings {1, 0}. Each
// one starts the library with no script and no calls.
class FakeLocalLlm {
 public:
  FakeLocalLlm();

  void reply(const std::string& text);
  void fail(const std::optional<std::string>& error);
  // Any status and slots, including the ones a sound library never returns.
  void script(int32_t status, const std::optional<std::string>& reply, const std::optional<std::string>& error);
  void embedding(int32_t status, std::initializer_list<float> values, const std::optional<std::string>& error);
  // One successful embedding of any length.
  void embedding(std::span<const float> values);

  int call_count() const;
  LocalLlmCall call(int index) const;
  LocalLlmEmbedRequest last_embed_request() const;
  // Texts and vectors handed out and not yet given back.
  int live_allocations() const;
  // Frees of memory the library never handed out or had already taken back.
  int bad_frees() const;
  int most_threads_inside() const;

 private:
  void* handle_;
};

}  // namespace minutari::test
