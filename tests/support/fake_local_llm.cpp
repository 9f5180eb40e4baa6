#include "tests/support/fake_local_llm.hpp"

#include "core/engines/local_llm.hpp"

#include <dlfcn.h>
#include <stdlib.h>

#include <stdexcept>
#include <vector>

namespace minutari::test {
namespace {

template <class Function>
Function symbol(void* handle, const char* name) {
  void* found = dlsym(handle, name);
  if (!found) throw std::runtime_error(std::string("fake local-llm lacks ") + name);
  return reinterpret_cast<Function>(found);
}

void push_embedding(void* handle, int32_t status, std::span<const float> values, const char* error) {
  symbol<void (*)(int32_t, const float*, uint32_t, const char*)>(handle, "fake_llm_push_embedding")(
      status, values.data(), static_cast<uint32_t>(values.size()), error);
}

const char* or_null(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

FakeLocalLlm::FakeLocalLlm() {
  setenv(engines::local_llm::path_variable, MINUTARI_FAKE_LOCAL_LLM, 1);
  // The same handle the core gets when it opens the library.
  handle_ = dlopen(MINUTARI_FAKE_LOCAL_LLM, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(dlerror());
  symbol<void (*)()>(handle_, "fake_llm_reset")();
}

void FakeLocalLlm::reply(const std::string& text) { script(0, text, std::nullopt); }

void FakeLocalLlm::fail(const std::optional<std::string>& error) { script(1, std::nullopt, error); }

void FakeLocalLlm::script(int32_t status, const std::optional<std::string>& reply,
                          const std::optional<std::string>& error) {
  symbol<void (*)(int32_t, const char*, const char*)>(handle_, "fake_llm_push_reply")(status, or_null(reply),
                                                                                      or_null(error));
}

void FakeLocalLlm::embedding(int32_t status, std::initializer_list<float> values,
                             const std::optional<std::string>& error) {
  push_embedding(handle_, status, std::vector<float>(values), or_null(error));
}

void FakeLocalLlm::embedding(std::span<const float> values) { push_embedding(handle_, 0, values, nullptr); }

int FakeLocalLlm::call_count() const { return symbol<int (*)()>(handle_, "fake_llm_call_count")(); }

LocalLlmCall FakeLocalLlm::call(int index) const {
  auto text = symbol<const char* (*)(int, int)>(handle_, "fake_llm_call_text");
  auto number = symbol<uint32_t (*)(int, int)>(handle_, "fake_llm_call_number");
  return {text(index, 0), text(index, 1), text(index, 2), number(index, 0), number(index, 1)};
}

LocalLlmEmbedRequest FakeLocalLlm::last_embed_request() const {
  return {symbol<const char* (*)()>(handle_, "fake_llm_last_embed_text")(),
          symbol<int32_t (*)()>(handle_, "fake_llm_last_embed_option")()};
}

int FakeLocalLlm::live_allocations() const { return symbol<int (*)()>(handle_, "fake_llm_live_allocations")(); }

int FakeLocalLlm::bad_frees() const { return symbol<int (*)()>(handle_, "fake_llm_bad_frees")(); }

int FakeLocalLlm::most_threads_inside() const {
  return symbol<int (*)()>(handle_, "fake_llm_most_threads_inside")();
}

}  // namespace minutari::test
