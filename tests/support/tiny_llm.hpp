#pragma once

#include <filesystem>

namespace minutari::test {

// Writes tiny_llm_model.py's random-weight GGUF model (llama architecture, 32-wide, byte vocabulary with the
// chat markers of both families, mean pooling, 512-token context) to `file`.
void write_tiny_llm_model(const std::filesystem::path& file);

}  // namespace minutari::test
