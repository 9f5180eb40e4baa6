#include "tests/support/tiny_speaker.hpp"

#include "tests/support/process.hpp"

#include <stdexcept>
#include <string>

namespace minutari::test {

void write_tiny_speaker_model(const std::filesystem::path& file, uint64_t padded_size) {
  const auto script = std::filesystem::path(MINUTARI_TEST_SUPPORT_DIR) / "tiny_speaker_model.py";
  const auto output =
      run_process({"/usr/bin/python3", script.string(), file.string(), std::to_string(padded_size)});
  if (output.exit_code != 0) throw std::runtime_error("tiny speaker model: " + output.err);
}

}  // namespace minutari::test
