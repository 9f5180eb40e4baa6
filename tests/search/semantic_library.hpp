#pragma once

#include "core/db/db.hpp"
#include "core/models/catalogue.hpp"
#include "core/search/embed.hpp"
#include "tests/support/fake_local_llm.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/model_files.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace minutari::test {

// A library of the test's own with the text-embedding model's file in place and the scripted local-model
// library standing in for the real one.
class SemanticLibrary : public ::testing::Test {
 protected:
  void SetUp() override { place_model_file(models::text_embedding_model.file); }

  db::Db& db() const { return home_.database(); }

  // A unit vector of the model's length along `axis`.
  static std::vector<float> axis(std::size_t axis) {
    std::vector<float> vector(search::embed::dimensions, 0.0F);
    vector[axis] = 1.0F;
    return vector;
  }

  // A done meeting with `count` segments "<id> 0", "<id> 1", ...; their ids in order.
  std::vector<int64_t> add_meeting(const std::string& id, int count) const {
    EXPECT_TRUE(db().insert_meeting(id, 1'000, "", "", "done"));
    std::vector<int64_t> ids;
    for (int i = 0; i < count; ++i) {
      ids.push_back(db().insert_segment(id, i * 1'000, i * 1'000 + 900, "Speaker 1", id + " " + std::to_string(i))
                        .value());
    }
    return ids;
  }

  // Scripts `count` successful embeddings.
  void script_embeddings(int count) {
    for (int i = 0; i < count; ++i) library_.embedding(axis(static_cast<std::size_t>(i) % search::embed::dimensions));
  }

  int64_t embedded() const {
    return db().count_embedded_segments(models::text_embedding_model.vector_model).value();
  }

  LibraryHome home_;
  FakeLocalLlm library_;
};

}  // namespace minutari::test
