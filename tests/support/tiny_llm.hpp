#pragma once

#include <cstdint>
#include <filesystem>

namespace minutari::test {

// Writes tiny_llm_model.py's random-weight GGUF model (llama architecture, 32-wide, byte vocabulary with the
// chat markers of both families, mean pooling, a context of `context_length` tokens) to `file`.
void write_tiny_llm_model(const std::filesystem::path& file, uint32_t context_length = 512);

}  // namespace minutari::test
