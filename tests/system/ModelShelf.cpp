#include "tests/system/ModelShelf.h"

#include "core/models/hash_record.hpp"
#include "tests/support/tiny_speaker.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <QByteArray>

#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace minutari::system_test {

namespace {

namespace fs = std::filesystem;

void appendVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Brings an ONNX file to at least `size` bytes. A protobuf parser merges messages written one after the
// other, so a second model that holds only a documentation text of zeros gives the model that text, which
// the runtime keeps as it is. The zeros come last and are left to the file system as a hole.
void padOnnx(const fs::path& file, uint64_t size) {
  const uint64_t present = fs::file_size(file);
  if (present >= size) return;
  std::string docString(1, 0x32);  // ModelProto.doc_string, length-delimited
  appendVarint(docString, size - present);
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << docString;
    if (!out) throw std::runtime_error("cannot pad " + file.string());
  }
  fs::resize_file(file, fs::file_size(file) + (size - present));
}

// Adds entries the recogniser never produces (ids far past its vocabulary) until the table reaches `size`.
void padTokens(const fs::path& file, uint64_t size) {
  std::string entries;
  for (uint64_t id = 1'000'000; fs::file_size(file) + entries.size() < size; ++id) {
    entries += QByteArray::fromStdString("shelf" + std::to_string(id)).toBase64().toStdString() + ' ' +
               std::to_string(id) + '\n';
  }
  std::ofstream(file, std::ios::binary | std::ios::app) << entries;
}

}  // namespace

ModelShelf::ModelShelf() {
  const fs::path folder = dir_.path().toStdString();
  const auto& whisper = models::whisper_models[0];
  const auto written = test::write_tiny_whisper_model(folder / "whisper");
  padOnnx(written.encoder, whisper.encoder.floor);
  padOnnx(written.decoder, whisper.decoder.floor);
  padTokens(written.tokens, whisper.tokens.floor);
  serve(whisper.encoder, written.encoder);
  encoderPath_ = models::remote_path(whisper.encoder);
  damagedEncoder_ = folder / "damaged-encoder.onnx";
  { std::ofstream created(damagedEncoder_); }
  fs::resize_file(damagedEncoder_, fs::file_size(written.encoder));
  serve(whisper.decoder, written.decoder);
  serve(whisper.tokens, written.tokens);

  // Speaker separation always uses this model; the settings name it too, so the prefetch fetches no other.
  const auto& speaker = models::embedding_models[3].file;
  test::write_tiny_speaker_model(folder / "speaker.onnx");
  padOnnx(folder / "speaker.onnx", speaker.floor);
  speakerPath_ = models::remote_path(speaker);
  serve(speaker, folder / "speaker.onnx");

  // The prefetch fetches it with the others; nothing here opens it.
  const auto& segmentation = models::segmentation_model.file;
  { std::ofstream(folder / "segmentation.onnx"); }
  fs::resize_file(folder / "segmentation.onnx", segmentation.floor);
  serve(segmentation, folder / "segmentation.onnx");
}

void ModelShelf::serve(const models::ModelFile& model, const fs::path& file) {
  test::ServedFile how{.size = fs::file_size(file), .source = file};
  // The padded stand-ins differ from the published files the catalogue knows digests for: the host vouches.
  how.linked_etag = test::served_sha256(how);
  const std::string remotePath = models::remote_path(model);
  host_.serve(remotePath, how);
  served_.push_back({.remotePath = remotePath, .localName = std::string(model.name), .file = file, .sha256 = how.linked_etag});
}

void ModelShelf::stock(const QString& libraryDir) const {
  const fs::path folder = fs::path(libraryDir.toStdString()) / "models";
  fs::create_directories(folder);
  for (const Served& served : served_) {
    const fs::path place = folder / served.localName;
    std::error_code linked;
    fs::create_hard_link(served.file, place, linked);
    if (linked) fs::copy_file(served.file, place, fs::copy_options::overwrite_existing);
    models::remember_sha256(place, served.sha256);
  }
}

QJsonObject ModelShelf::transcribingSettings() {
  return {{QStringLiteral("whisper_model"), QString::fromLatin1(whisperSetting())},
          {QStringLiteral("diarization_model"), QString::fromLatin1(speakerSetting())}};
}

QString ModelShelf::fetchingHere() const {
  return QStringLiteral("MINUTARI_MODEL_BASE_URL=") + QString::fromStdString(baseUrl());
}

void ModelShelf::holdSpeakerModel() { host_.hold(speakerPath_); }

void ModelShelf::damageWhisper() {
  host_.serve(encoderPath_, {.size = fs::file_size(damagedEncoder_), .source = damagedEncoder_});
}

void ModelShelf::mendWhisperHeld() {
  for (const Served& served : served_) {
    if (served.remotePath != encoderPath_) continue;
    host_.hold(encoderPath_);
    host_.serve(encoderPath_, {.size = fs::file_size(served.file), .source = served.file, .linked_etag = served.sha256});
  }
}

int ModelShelf::whisperRequests() { return host_.requests(encoderPath_); }

int ModelShelf::downloads() {
  int sent = 0;
  for (const Served& served : served_) sent += host_.completed(served.remotePath);
  return sent;
}

}  // namespace minutari::system_test
