#include "tests/system/ModelShelf.h"

#include "core/models/catalogue.hpp"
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
  serve(models::remote_path(whisper.encoder), written.encoder);
  serve(models::remote_path(whisper.decoder), written.decoder);
  serve(models::remote_path(whisper.tokens), written.tokens);

  // Speaker separation always uses this model; the settings name it too, so the prefetch fetches no other.
  const auto& speaker = models::embedding_models[3].file;
  test::write_tiny_speaker_model(folder / "speaker.onnx");
  padOnnx(folder / "speaker.onnx", speaker.floor);
  speakerPath_ = models::remote_path(speaker);
  serve(speakerPath_, folder / "speaker.onnx");

  // The prefetch fetches it with the others; nothing here opens it.
  const auto& segmentation = models::segmentation_model.file;
  { std::ofstream(folder / "segmentation.onnx"); }
  fs::resize_file(folder / "segmentation.onnx", segmentation.floor);
  serve(models::remote_path(segmentation), folder / "segmentation.onnx");
}

void ModelShelf::serve(const std::string& remotePath, const fs::path& file) {
  test::ServedFile how{.size = fs::file_size(file), .source = file};
  // The padded stand-ins differ from the published files the catalogue knows digests for: the host vouches.
  how.linked_etag = test::served_sha256(how);
  host_.serve(remotePath, how);
  served_.push_back(remotePath);
}

void ModelShelf::holdSpeakerModel() { host_.hold(speakerPath_); }

int ModelShelf::downloads() {
  int sent = 0;
  for (const std::string& path : served_) sent += host_.completed(path);
  return sent;
}

}  // namespace minutari::system_test
