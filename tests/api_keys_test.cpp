#include "core/api_keys.hpp"
#include "core/file_io.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"

#include "tests/support/env.hpp"
#include "tests/support/own_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using namespace settings;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Optional;

TEST(ApiKeys, StoreReplaceAndRemoveByProvider) {
  EXPECT_FALSE(has_api_key("openai"));
  EXPECT_EQ(get_api_key("openai"), std::nullopt);

  set_api_key("openai", "sk-first");
  set_api_key("openai", "sk-second");
  set_api_key("anthropic", "   ");
  set_api_key("Some Other", " untrimmed\n");
  EXPECT_THAT(get_api_key("openai"), Optional(std::string("sk-second")));
  EXPECT_TRUE(has_api_key("anthropic")) << "a key of blanks counts as present";
  EXPECT_THAT(get_api_key("Some Other"), Optional(std::string(" untrimmed\n")));
  EXPECT_FALSE(has_api_key("OpenAI"));

  set_api_key("openai", "");
  EXPECT_FALSE(has_api_key("openai"));
  EXPECT_EQ(get_api_key("openai"), std::nullopt);
  EXPECT_TRUE(has_api_key("anthropic"));
  set_api_key("never-set", "");
  EXPECT_FALSE(has_api_key("never-set"));

  set_api_key("anthropic", "");
  set_api_key("Some Other", "");
}

// The settings are read from the file by their first use, which logs why this file is refused.
TEST(ApiKeys, NeverReachTheSettingsFileOrTheLog) {
  if (!in_process_of_its_own()) return;
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScopedEnv filter("MINUTARI_LOG", "trace");
  log::init_logging();
  const auto library = data / "Minutari";
  fs::create_directories(library);
  write_file(library / "settings.json", R"({"summary_backend": "OpenAI"})");

  ::testing::internal::CaptureStdout();
  set_api_key("openai", "sk-secret-openai-0001");
  set_api_key("anthropic", "sk-ant-secret-0002");
  Settings s = current();
  s.summary_backend = SummaryBackend::anthropic;
  s.transcription_backend = TranscriptionBackend::openai;
  ASSERT_TRUE(save(s));
  ASSERT_TRUE(set_onboarding_complete(true));
  set_api_key("openai", "");
  const auto logged = ::testing::internal::GetCapturedStdout();

  EXPECT_THAT(logged, HasSubstr("parse failed")) << "the log was captured";
  std::string files;
  for (const auto& entry : fs::directory_iterator(library)) files += file_io::read_whole(entry.path()).value_or("");
  EXPECT_THAT(files, HasSubstr("anthropic"));
  for (const auto* secret : {"secret-openai", "ant-secret"}) {
    EXPECT_THAT(logged, Not(HasSubstr(secret)));
    EXPECT_THAT(files, Not(HasSubstr(secret)));
  }
}

}  // namespace
}  // namespace minutari::test
