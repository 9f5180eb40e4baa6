#pragma once

#include "tests/support/model_host.hpp"

#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

namespace minutari::system_test {

// The models a first transcription fetches, on a loopback host of the test's own: the tiny scripted Whisper
// model of the smallest variant and the tiny speaker-embedding model, each brought up to the size floor a
// download must reach. The padding is a documentation text of zeros at the end of each ONNX file, kept as
// a hole in the served file, so that making the models writes next to nothing; only the application's
// download writes every byte.
class ModelShelf {
 public:
  ModelShelf();

  // "http://127.0.0.1:<port>", for MINUTARI_MODEL_BASE_URL.
  std::string baseUrl() const { return host_.base_url(); }
  // The settings' names of the Whisper variant and speaker model served.
  static const char* whisperSetting() { return "turbo-q5"; }
  static const char* speakerSetting() { return "campplus-common"; }
  // Files the host has sent in full.
  int downloads();
  // The speaker model is sent only after `release`: a transcription waits for it once it has recognised
  // both tracks, before it stores anything.
  void holdSpeakerModel();
  void release() { host_.release(); }

 private:
  void serve(const std::string& remotePath, const std::filesystem::path& file);

  QTemporaryDir dir_;
  std::vector<std::string> served_;
  std::string speakerPath_;
  // Last, so that it stops answering before the files it serves go.
  test::ModelHost host_;
};

}  // namespace minutari::system_test
