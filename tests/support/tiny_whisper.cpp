#include "tests/support/tiny_whisper.hpp"

#include "tests/support/process.hpp"

#include <stdexcept>

namespace minutari::test {

engines::whisper::ModelFiles write_tiny_whisper_model(const std::filesystem::path& folder, bool open_end,
                                                      TinyDecoder decoder) {
  const auto script = std::filesystem::path(MINUTARI_TEST_SUPPORT_DIR) / "tiny_whisper_model.py";
  std::vector<std::string> command{"/usr/bin/python3", script.string(), folder.string()};
  if (open_end) command.push_back("open-end");
  if (decoder == TinyDecoder::by_cache) command.push_back("by-cache");
  if (decoder == TinyDecoder::renamed_offset) command.push_back("renamed-offset");
  const auto output = run_process(command);
  if (output.exit_code != 0) throw std::runtime_error("tiny Whisper model: " + output.err);
  return {folder / "encoder.onnx", folder / "decoder.onnx", folder / "tokens.txt", {}};
}

engines::whisper::ModelFiles write_mel_whisper_model(const std::filesystem::path& folder, bool multilingual) {
  const auto script = std::filesystem::path(MINUTARI_TEST_SUPPORT_DIR) / "mel_whisper_model.py";
  std::vector<std::string> command{"/usr/bin/python3", script.string(), folder.string()};
  if (multilingual) command.push_back("multilingual");
  const auto output = run_process(command);
  if (output.exit_code != 0) throw std::runtime_error("feature-reading Whisper model: " + output.err);
  return {folder / "encoder.onnx", folder / "decoder.onnx", folder / "tokens.txt", {}};
}

}  // namespace minutari::test
