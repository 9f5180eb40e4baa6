#include "core/models/check.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace minutari::models {
namespace {

namespace fs = std::filesystem;

std::string random_bytes(std::size_t count) {
  std::mt19937 generator(42);
  std::string bytes(count, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// The engine aborts or exits on these inside the child; the test process must live on to see the verdict.
TEST(ModelCheck, RandomWhisperFilesAreReportedCorruptAndDeleted) {
  test::TempDir dir;
  const std::vector<fs::path> files{dir / "encoder.onnx", dir / "decoder.onnx", dir / "tokens.txt"};
  test::write_file(files[0], random_bytes(100000));
  test::write_file(files[1], random_bytes(5000));
  test::write_file(files[2], "a 0\nb 1\n");
  auto checked = verify_model_files(Engine::whisper, files);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text(), "model file is corrupt: " + files[0].string());
  for (const auto& file : files) EXPECT_FALSE(fs::exists(file)) << file;
}

TEST(ModelCheck, TruncatedEmbeddingModelIsReportedCorruptAndDeleted) {
  test::TempDir dir;
  const fs::path model = dir / "embedding.onnx";
  // The first bytes of a protobuf message that promises more than the file holds.
  test::write_file(model, std::string("\x08\x07\x12\xff\xff\x03", 6) + random_bytes(64));
  auto checked = verify_model_files(Engine::speaker_embedding, std::vector{model});
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text(), "model file is corrupt: " + model.string());
  EXPECT_FALSE(fs::exists(model));
}

TEST(ModelCheck, MissingFileIsNotCorruptAndNothingIsDeleted) {
  test::TempDir dir;
  const std::vector<fs::path> files{dir / "encoder.onnx", dir / "decoder.onnx", dir / "tokens.txt"};
  test::write_file(files[0], random_bytes(1000));
  test::write_file(files[2], "a 0\n");
  auto checked = verify_model_files(Engine::whisper, files);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text(), "model check: " + files[1].string() + " is missing");
  EXPECT_TRUE(fs::exists(files[0]));
  EXPECT_TRUE(fs::exists(files[2]));
}

TEST(ModelCheck, GoodModelIsRememberedUntilAFileChanges) {
  test::TempDir dir;
  const auto files = test::write_tiny_whisper_model(dir.path()).all();
  ASSERT_TRUE(verify_model_files(Engine::whisper, files));
  for (const auto& file : files) EXPECT_TRUE(fs::exists(fs::path(file.string() + ".verified"))) << file;

  // A fresh download of the decoder that is broken: only that file goes, its checked companions stay.
  test::write_file(files[1], random_bytes(3000));
  auto checked = verify_model_files(Engine::whisper, files);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text(), "model file is corrupt: " + files[1].string());
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_TRUE(fs::exists(files[0]));
  EXPECT_TRUE(fs::exists(files[2]));

  // The good decoder comes back: checked again and passes.
  test::write_tiny_whisper_model(dir.path());
  EXPECT_TRUE(verify_model_files(Engine::whisper, files));
}

TEST(ModelCheck, VerdictIsKeyedOnSizeAndModificationTime) {
  test::TempDir dir;
  const auto files = test::write_tiny_whisper_model(dir.path()).all();
  ASSERT_TRUE(verify_model_files(Engine::whisper, files));

  // Garbage of the same size under the same time: the remembered verdict stands and no child looks.
  const auto size = fs::file_size(files[1]);
  const auto stamp = fs::last_write_time(files[1]);
  test::write_file(files[1], random_bytes(size));
  fs::last_write_time(files[1], stamp);
  EXPECT_TRUE(verify_model_files(Engine::whisper, files));

  // A new modification time makes it a file never seen.
  fs::last_write_time(files[1], stamp + std::chrono::seconds(1));
  auto checked = verify_model_files(Engine::whisper, files);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text(), "model file is corrupt: " + files[1].string());
}

}  // namespace
}  // namespace minutari::models
