#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The core's side of libminutari_local_llm.so, the library that runs local language models: where it is
// found, its four C functions, and the one lock that lets a single call into it run at a time, so that
// completions and embeddings from the worker, the backfill and the application take turns.
namespace minutari::engines::local_llm {

inline constexpr const char* library_file_name = "libminutari_local_llm.so";
// When set to something that exists, the only place the library is loaded from.
inline constexpr const char* path_variable = "MINUTARI_LOCAL_LLM_PATH";

extern "C" {
using SummarizeFunction = int32_t (*)(const char* model_path, const char* system, const char* user,
                                      uint32_t max_tokens, uint32_t template_flag, char** reply, char** error);
using FreeFunction = void (*)(char* text);
using EmbedFunction = int32_t (*)(const char* model_path, const char* text, int32_t option, float** values,
                                  uint32_t* count, char** error);
using FreeFloatsFunction = void (*)(float* values, uint32_t count);
}

// Loaded at most once per process and never unloaded.
struct Library {
  // Guards no data: held around every single call into the library, never while anything else is done.
  std::mutex lock;
  SummarizeFunction summarize_v2 = nullptr;
  FreeFunction free_text = nullptr;
  EmbedFunction embed_v1 = nullptr;
  FreeFloatsFunction free_floats = nullptr;
  void* handle = nullptr;
};

// The library record; a failed load is not remembered, so a library put in place later is found.
Result<Library*> lib();

// The reply exactly as the library wrote it. Errors begin with "local-llm: " when the library failed.
Result<std::string> call_summarize(const std::filesystem::path& model, std::string_view system, std::string_view user,
                                   uint32_t max_tokens, uint32_t template_flag);

// The vector as the library made it; its length is the caller's to check.
Result<std::vector<float>> call_embed(const std::filesystem::path& model, std::string_view text, int32_t option);

// Empties the slot and hands the pointer back to the library; none for an empty slot.
std::optional<std::string> take_c_string(Library& library, char*& slot);

}  // namespace minutari::engines::local_llm
