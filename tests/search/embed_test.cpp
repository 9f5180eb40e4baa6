#include "core/search/embed.hpp"

#include "core/models/catalogue.hpp"
#include "tests/support/fake_local_llm.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/own_process.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace minutari::search::embed {
namespace {

class TextEmbedding : public ::testing::Test, protected test::ModelHome {
 protected:
  static const models::ModelFile& file() { return models::text_embedding_model.file; }

  Result<std::vector<float>> embed(std::vector<float> raw, std::string_view text = "hello") {
    library_.embedding(raw);
    return embed_prefixed("/models/e5.gguf", passage_prefix, text);
  }

  test::FakeLocalLlm library_;
};

TEST_F(TextEmbedding, VectorsAreScaledToUnitLengthUnlessTheyAreZero) {
  std::vector<float> raw(dimensions, 0.0F);
  raw[0] = 3.0F;
  raw[383] = 4.0F;
  const auto unit = embed(raw).value();
  EXPECT_FLOAT_EQ(unit[0], 0.6F);
  EXPECT_FLOAT_EQ(unit[383], 0.8F);

  EXPECT_EQ(embed(std::vector<float>(dimensions, 0.0F)).value(), std::vector<float>(dimensions, 0.0F));
}

TEST_F(TextEmbedding, NulBytesAreEmbeddedAsSpacesAfterThePrefix) {
  // The library refuses a text with a NUL in it, so only a cleaned text gets a vector.
  EXPECT_TRUE(embed(std::vector<float>(dimensions, 1.0F), std::string("a\0b", 3)));
  const auto request = library_.last_embed_request();
  EXPECT_EQ(request.text, "passage: a b");
  EXPECT_EQ(request.option, 1) << "one vector for the whole text";
}

TEST_F(TextEmbedding, AVectorOfAnotherLengthIsRefused) {
  const auto wrong = embed(std::vector<float>(768, 1.0F));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().text(), "embedding dim 768 != expected 384 for multilingual-e5-small");
}

// The model's download state and the host it comes from are the process's: the cases of the model file meet
// them in a process of their own.
TEST_F(TextEmbedding, StatusIsReadyFromTheFloorUpAndFollowsTheDisk) {
  if (!test::in_process_of_its_own()) return;
  EXPECT_EQ(model_status(), models::variant_absent);
  EXPECT_EQ(model_size_bytes(), 0U);
  test::place_model_file(file(), -1);
  EXPECT_EQ(model_status(), models::variant_absent);
  EXPECT_EQ(model_size_bytes(), 131'953'503U);
  test::place_model_file(file());
  EXPECT_EQ(model_status(), models::variant_ready);
  EXPECT_EQ(model_progress(), 1.0F);
  EXPECT_EQ(model_file_path()->filename(), "multilingual-e5-small-q8_0.gguf");

  test::remove_model_file(file());
  EXPECT_EQ(model_status(), models::variant_absent);
  EXPECT_EQ(model_progress(), 1.0F) << "progress stays until a download starts";
}

TEST_F(TextEmbedding, DownloadFetchesTheModelUnderTheHostsName) {
  if (!test::in_process_of_its_own()) return;
  EXPECT_TRUE(models::remote_path(file()).ends_with("/resolve/main/multilingual-e5-small-Q8_0.gguf"));
  test::serve_model_file(host, file());
  const auto path = ensure_model_on_disk();
  ASSERT_TRUE(path) << path.error().text();
  EXPECT_EQ(*path, *model_file_path());
  EXPECT_TRUE(test::holds_model_body(*path, test::served_size(file())));
  EXPECT_EQ(model_status(), models::variant_ready);
  EXPECT_EQ(model_progress(), 1.0F);
  EXPECT_EQ(model_last_error(), "");
}

TEST_F(TextEmbedding, AFailedDownloadStaysFailedUntilTheNextOneFindsTheFile) {
  if (!test::in_process_of_its_own()) return;
  const auto failed = ensure_model_on_disk();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().text().starts_with("download multilingual-e5-small-q8_0: model HTTP status")) << failed.error().text();
  EXPECT_TRUE(model_last_error().starts_with("model HTTP status")) << model_last_error();
  EXPECT_EQ(model_status(), models::variant_failed);

  test::place_model_file(file());
  EXPECT_EQ(model_status(), models::variant_failed) << "a failed download is not re-derived from the disk";
  const int requests = host.requests(models::remote_path(file()));
  ASSERT_TRUE(ensure_model_on_disk());
  EXPECT_EQ(host.requests(models::remote_path(file())), requests);
  EXPECT_EQ(model_status(), models::variant_ready);
  EXPECT_EQ(model_progress(), 1.0F);
  EXPECT_EQ(model_last_error(), "");
}

}  // namespace
}  // namespace minutari::search::embed
