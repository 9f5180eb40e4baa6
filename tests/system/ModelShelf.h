#pragma once

#include "core/models/catalogue.hpp"
#include "tests/support/model_host.hpp"

#include <QJsonObject>
#include <QString>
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
  // The settings that transcribe with the models served here.
  static QJsonObject transcribingSettings();
  // The environment entry ("NAME=value") that has the application fetch its models here, so that no start
  // reaches for a model host outside the test.
  QString fetchingHere() const;
  // Files the host has sent in full.
  int downloads();
  // Puts the models into the models folder of the library at `libraryDir` as finished downloads leave them,
  // for a user who fetched them before. The files are linked, not copied, so that nothing is written.
  void stock(const QString& libraryDir) const;
  // The speaker model is sent only after `release`: a transcription waits for it once it has recognised
  // both tracks, before it stores anything.
  void holdSpeakerModel();
  void release() { host_.release(); }
  // The Whisper encoder is sent damaged until `mendWhisper`: zeros of its full size, with no digest to tell,
  // so that the download passes on its size floor alone and only the model's first use finds it broken.
  void damageWhisper();
  // From now on the Whisper encoder is sent whole, each time only after `release`.
  void mendWhisperHeld();
  // Requests the host has received for the Whisper encoder.
  int whisperRequests();

 private:
  void serve(const models::ModelFile& model, const std::filesystem::path& file);

  struct Served {
    std::string remotePath;
    std::string localName;
    std::filesystem::path file;
    std::string sha256;
  };

  QTemporaryDir dir_;
  std::vector<Served> served_;
  std::string speakerPath_;
  std::string encoderPath_;
  std::filesystem::path damagedEncoder_;
  // Last, so that it stops answering before the files it serves go.
  test::ModelHost host_;
};

}  // namespace minutari::system_test
