#include "tests/support/tiny_llm.hpp"

#include "tests/support/process.hpp"

#include <stdexcept>

namespace minutari::test {

void write_tiny_llm_model(const std::filesystem::path& file, uint32_t context_length) {
  const auto script = std::filesystem::path(MINUTARI_TEST_SUPPORT_DIR) / "tiny_llm_model.py";
  const auto output = run_process({"/usr/bin/python3", script.string(), file.string(), std::to_string(context_length)});
  if (output.exit_code != 0) throw std::runtime_error("tiny language model: " + output.err);
}

}  // namespace minutari::test
