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

// A length-delimited protobuf field: its tag byte, the length, then `length` bytes of which `body` are the first.
std::string delimited(char tag, const std::string& body, uint64_t length) {
  std::string field(1, tag);
  appendVarint(field, length);
  return field + body;
}

// Brings an ONNX file to at least `size` bytes. A protobuf parser merges messages written one after the
// other, so a second model whose graph holds only one float tensor of zeros adds that tensor to the graph
// (the runtime drops it as unused). The zeros come last and are left to the file system as a hole.
void padOnnx(const fs::path& file, uint64_t size) {
  const uint64_t present = fs::file_size(file);
  if (present >= size) return;
  const uint64_t zeros = (size - present + 3) / 4 * 4;
  std::string tensor;
  tensor.push_back(0x08);  // dims
  appendVarint(tensor, zeros / 4);
  tensor += std::string{0x10, 0x01};  // data_type FLOAT
  tensor += delimited(0x42, "shelf_padding", 13);  // name
  const std::string rawData = delimited(0x4a, "", zeros);
  const uint64_t tensorLength = tensor.size() + rawData.size() + zeros;
  const std::string initializer = delimited(0x2a, tensor + rawData, tensorLength);  // GraphProto.initializer
  const std::string graph = delimited(0x3a, initializer, initializer.size() + zeros);  // ModelProto.graph  // ModelProto.graph
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << graph;
    if (!out) throw std::runtime_error("cannot pad " + file.string());
  }
  fs::resize_file(file, fs::file_size(file) + zeros);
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
  serve(models::remote_path(speaker), folder / "speaker.onnx");

  // The prefetch fetches it with the others; nothing here opens it.
  const auto& segmentation = models::segmentation_model.file;
  { std::ofstream(folder / "segmentation.onnx"); }
  fs::resize_file(folder / "segmentation.onnx", segmentation.floor);
  serve(models::remote_path(segmentation), folder / "segmentation.onnx");

  host_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    const auto found = files_.find(request.path);
    if (found == files_.end()) {
      response.status = 404;
      return;
    }
    auto in = std::make_shared<std::ifstream>(found->second, std::ios::binary);
    response.set_content_provider(
        fs::file_size(found->second), "application/octet-stream",
        [this, in, size = fs::file_size(found->second)](size_t offset, size_t length, httplib::DataSink& sink) {
          std::string piece(std::min<size_t>(length, 1 << 20), '\0');
          in->seekg(static_cast<std::streamoff>(offset));
          in->read(piece.data(), static_cast<std::streamsize>(piece.size()));
          if (in->gcount() <= 0) return false;
          if (offset + static_cast<size_t>(in->gcount()) >= size) downloads_.fetch_add(1);
          return sink.write(piece.data(), static_cast<size_t>(in->gcount()));
        });
  });
  host_.start();
}

void ModelShelf::serve(const std::string& remotePath, const fs::path& file) { files_[remotePath] = file; }

}  // namespace minutari::system_test
