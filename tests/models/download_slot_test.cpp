#include "core/models/download_slot.hpp"

#include "core/models/local_models.hpp"
#include "core/models/whisper_variants.hpp"
#include "core/search/embed.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace minutari::models {
namespace {

// One of the models whose download the settings screen follows, through its own module's functions: all of
// them go through the same states with the same texts.
struct Downloadable {
  std::string name;
  std::vector<ModelFile> files;
  std::function<uint8_t()> status;
  std::function<float()> progress;
  std::function<std::string()> last_error;
  // Begins a download without waiting for it; one on the calling thread runs on `threads`.
  std::function<void(std::vector<std::thread>& threads)> download;
};

void PrintTo(const Downloadable& model, std::ostream* out) { *out << model.name; }

const Downloadable whisper_variant{
    "whisper", files_of(whisper_models[0]), [] { return variant_status(0); }, [] { return variant_progress(0); },
    [] { return variant_last_error(0); }, [](auto&) { ASSERT_TRUE(start_variant_download(0)); }};

const Downloadable local_model{"local",
                               {local_llm::local_models[1].file},
                               [] { return local_llm::variant_status(1); },
                               [] { return local_llm::variant_progress(1); },
                               [] { return local_llm::variant_last_error(1); },
                               [](auto&) { ASSERT_TRUE(local_llm::start_variant_download(1)); }};

const Downloadable local_model_on_demand{
    "local_on_demand",
    {local_llm::local_models[1].file},
    [] { return local_llm::variant_status(1); },
    [] { return local_llm::variant_progress(1); },
    [] { return local_llm::variant_last_error(1); },
    [](auto& threads) { threads.emplace_back([] { (void)local_llm::ensure_qwen_on_disk(1); }); }};

const Downloadable embedding_model{
    "embedding",
    {text_embedding_model.file},
    [] { return search::embed::model_status(); },
    [] { return search::embed::model_progress(); },
    [] { return search::embed::model_last_error(); },
    [](auto& threads) { threads.emplace_back([] { (void)search::embed::ensure_model_on_disk(); }); }};

class ModelDownloadStates : public ::testing::TestWithParam<Downloadable>, protected test::ModelHome {
 protected:
  void TearDown() override {
    host.release();
    for (auto& thread : threads_) thread.join();
  }

  void place_all() const {
    for (const auto& file : GetParam().files) test::place_model_file(file);
  }

  // Until the download has ended: one on the calling thread has ended when its thread has.
  void download_and_wait() {
    GetParam().download(threads_);
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    ASSERT_TRUE(test::wait_until([] { return GetParam().status() != variant_downloading; }));
  }

  std::vector<std::thread> threads_;
};

TEST_P(ModelDownloadStates, MissingDownloadingFailedReady) {
  const auto& model = GetParam();
  const auto first = remote_path(model.files.front());
  EXPECT_EQ(model.status(), variant_absent);

  // Held, then cut short: the transfer fails once let go.
  host.serve(first, {.size = model.files.front().floor + 1, .cut_at = 10});
  host.hold();
  model.download(threads_);
  ASSERT_TRUE(test::wait_until([&] { return host.requests(first) == 1; }));
  EXPECT_EQ(model.status(), variant_downloading);
  place_all();
  EXPECT_EQ(model.status(), variant_downloading) << "a running download is not re-derived from the disk";

  host.release();
  ASSERT_TRUE(test::wait_until([&] { return model.status() != variant_downloading; }));
  EXPECT_EQ(model.status(), variant_failed);
  EXPECT_EQ(model.last_error(),
            "downloaded 10 bytes but Content-Length was " + std::to_string(model.files.front().floor + 1))
      << "the cause alone, whichever way the download ran";
  place_all();
  EXPECT_EQ(model.status(), variant_failed) << "a failed download is not re-derived from the disk";

  download_and_wait();
  EXPECT_EQ(model.status(), variant_ready);
  EXPECT_EQ(model.progress(), 1.0F);
  EXPECT_EQ(model.last_error(), "");
  EXPECT_EQ(host.requests(first), 1);

  for (const auto& file : model.files) test::remove_model_file(file);
  EXPECT_EQ(model.status(), variant_absent);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ModelDownloadStates,
                         ::testing::Values(whisper_variant, local_model, local_model_on_demand, embedding_model),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace minutari::models
