#include "core/file_io.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/settings_json.hpp"

#include "tests/support/env.hpp"
#include "tests/support/file_names.hpp"
#include "tests/support/own_process.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/unwritable_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <thread>
#include <vector>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using namespace settings;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A library folder of its own, with warnings written to the captured standard output.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init_logging();
    ::testing::internal::CaptureStdout();
  }
  // Gives back what was captured, failure messages included, unless the test took it.
  void TearDown() override {
    if (!log_taken_) std::cerr << ::testing::internal::GetCapturedStdout();
  }
  std::string log() {
    log_taken_ = true;
    return ::testing::internal::GetCapturedStdout();
  }

  std::vector<std::string> library_files() const { return sorted_file_names(library); }
  std::string file_text(const fs::path& file) const { return file_io::read_whole(file).value_or("<missing>"); }

  TempDir data;
  ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
  ScopedEnv filter{"MINUTARI_LOG", std::nullopt};
  ScopedEnv no_colour{"NO_COLOR", "1"};
  const fs::path library = data / "Minutari";
  const fs::path file = library / "settings.json";

 private:
  bool log_taken_ = false;
};

Settings changed_settings() {
  Settings s;
  s.summary_backend = SummaryBackend::anthropic;
  s.summary_prompt = "Be brief.";
  s.record_window = true;
  return s;
}

TEST_F(SettingsStore, MissingFileGivesDefaultsAndCreatesNoFile) {
  Store store;
  EXPECT_EQ(store.current(), Settings{});
  EXPECT_THAT(library_files(), IsEmpty());
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(SettingsStore, PartialFileIsCompletedWithDefaultsAndSavedWhole) {
  fs::create_directories(library);
  write_file(file, R"({"openai_model": "gpt-4.1", "whisper_model": "large-q8", "retired": [1]})");
  Store store;
  auto read = store.current();
  EXPECT_EQ(read.openai_model, "gpt-4.1");
  EXPECT_EQ(read.whisper_model, WhisperModel::large_f16);
  EXPECT_EQ(read.anthropic_model, Settings{}.anthropic_model);

  read.record_window = true;
  ASSERT_TRUE(store.save(read));
  EXPECT_EQ(file_text(file), to_json_text(read));
  EXPECT_THAT(file_text(file), Not(HasSubstr("retired")));
  EXPECT_EQ(store.current(), read);
  EXPECT_THAT(library_files(), ElementsAre("settings.json"));
  EXPECT_THAT(log(), IsEmpty());
}

struct BadFile {
  const char* name;
  std::string content;
};

class SettingsStoreBadFile : public SettingsStore, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SettingsStoreBadFile, GivesDefaultsWarnsAndKeepsACopyBeforeTheFirstSave) {
  fs::create_directories(library);
  const auto bad = GetParam().content;
  write_file(file, bad);
  write_file(library / "settings.json.bad", "an older copy");

  Store store;
  EXPECT_EQ(store.current(), Settings{});
  EXPECT_FALSE(store.current().onboarding_complete);
  EXPECT_EQ(file_text(file), bad) << "loading never writes";

  ASSERT_TRUE(store.save(changed_settings()));
  EXPECT_EQ(file_text(library / "settings.json.bad"), bad);
  EXPECT_EQ(file_text(file), to_json_text(changed_settings()));
  // Later saves leave the copy alone: it holds what the user had, not what we wrote.
  ASSERT_TRUE(store.save(Settings{}));
  EXPECT_EQ(file_text(library / "settings.json.bad"), bad);
  EXPECT_THAT(library_files(), ElementsAre("settings.json", "settings.json.bad"));

  const auto lines = log();
  EXPECT_THAT(lines, HasSubstr("WARN minutari_core::settings: settings.json parse failed (" + file.string() + "): "));
  EXPECT_THAT(lines, HasSubstr("the unreadable settings file is kept as " + file.string() + ".bad"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreBadFile,
    ::testing::Values(BadFile{"wrong_case_backend", R"({"onboarding_complete": true, "summary_backend": "Local"})"},
                      BadFile{"number_for_text", R"({"onboarding_complete": true, "openai_model": 4})"},
                      BadFile{"unknown_backend", R"({"onboarding_complete": true, "diarization_backend": "pyannote"})"},
                      BadFile{"duplicate_key", R"({"onboarding_complete": true, "onboarding_complete": true})"},
                      BadFile{"null_flag", R"({"onboarding_complete": null})"},
                      BadFile{"invalid_utf8_prompt", "{\"onboarding_complete\": true, \"summary_prompt\": \"\xFF\"}"},
                      BadFile{"trailing_text", R"({"onboarding_complete": true}})"},
                      BadFile{"empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStore, ASaveThatFailsPartwayLeavesTheOldFileAndNoTemporary) {
  ASSERT_TRUE(Store().save(changed_settings()));
  const std::string before = file_text(file);

  const auto probe = run_process({std::string(MINUTARI_PROBE_DIR) + "/settings_save_probe"});
  EXPECT_EQ(probe.exit_code, 0) << probe.out << probe.err;
  EXPECT_THAT(probe.out, HasSubstr("File too large"));
  EXPECT_EQ(file_text(file), before);
  EXPECT_THAT(library_files(), ElementsAre("settings.json"));
}

TEST_F(SettingsStore, UnwritableFileKeepsTheCacheAndReportsTheWriteError) {
  fs::create_directories(library);
  ASSERT_TRUE(file_io::replace_atomically(file, *to_json_text(changed_settings())));
  Store store;
  const UnwritableFile locked(file);
  if (!locked.active()) GTEST_SKIP() << "this file system cannot make a file unwritable for root";

  const auto saved = store.save(Settings{});
  ASSERT_FALSE(saved);
  ASSERT_EQ(saved.error().chain().size(), 2u);
  EXPECT_EQ(saved.error().chain()[0], "write " + file.string());
  EXPECT_EQ(store.current(), changed_settings());
  EXPECT_EQ(file_text(file), to_json_text(changed_settings()));
  EXPECT_THAT(library_files(), ElementsAre("settings.json")) << "no temporary file left behind";
}

TEST_F(SettingsStore, InvalidUtf8TextIsASerializeErrorAndChangesNothing) {
  Store store;
  auto s = changed_settings();
  s.local_server_model = "\xC0";
  const auto saved = store.save(s);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().chain()[0], "settings serialize");
  EXPECT_EQ(store.current(), Settings{});
  EXPECT_THAT(library_files(), IsEmpty());
}

TEST_F(SettingsStore, UnresolvableLibraryFolderGivesDefaultsAndFailsSaves) {
  ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv relative_home("HOME", "relative/home");
  Store store;
  EXPECT_EQ(store.current(), Settings{});
  const auto saved = store.save(changed_settings());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text(), "could not resolve project directories on this OS");
  EXPECT_EQ(store.current(), Settings{});
  EXPECT_THAT(log(), HasSubstr("settings path resolve failed: could not resolve project directories on this OS"));
}

TEST_F(SettingsStore, ConcurrentChangesAreNeitherLostNorOutOfStepWithTheFile) {
  Store store;
  constexpr int threads = 8, changes = 25;
  const auto run_threads = [&](auto work) {
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back([&work, t] { work(t); });
  };

  run_threads([&](int t) {
    for (int i = 0; i < changes; ++i) {
      EXPECT_TRUE(store.update([t](Settings& s) { s.summary_prompt += static_cast<char>('a' + t); }));
    }
  });
  EXPECT_EQ(store.current().summary_prompt.size(), std::size_t{threads * changes});
  EXPECT_EQ(file_text(file), to_json_text(store.current()));

  run_threads([&](int t) {
    Settings own;
    own.category_prompt = std::string(1000, static_cast<char>('a' + t));
    for (int i = 0; i < changes; ++i) {
      EXPECT_TRUE(store.save(own));
      EXPECT_TRUE(store.update([i](Settings& s) { s.record_window = i % 2 == 0; }));
    }
  });
  EXPECT_EQ(file_text(file), to_json_text(store.current()));
  EXPECT_THAT(library_files(), ElementsAre("settings.json"));
}

// The process-wide store, loaded here first.
TEST_F(SettingsStore, SwitchSettersChangeOneFlagAndSaveTheWholeRecord) {
  if (!in_process_of_its_own()) return;
  fs::create_directories(library);
  write_file(file, R"({"summary_backend": "openai", "record_window": true})");
  EXPECT_TRUE(record_window());
  EXPECT_FALSE(onboarding_complete());

  ASSERT_TRUE(set_onboarding_complete(true));
  ASSERT_TRUE(set_semantic_search_enabled(true));
  ASSERT_TRUE(set_record_window(false));
  EXPECT_TRUE(onboarding_complete());
  EXPECT_TRUE(semantic_search_enabled());
  EXPECT_FALSE(record_window());

  Settings expected;
  expected.summary_backend = SummaryBackend::openai;
  expected.onboarding_complete = true;
  expected.semantic_search_enabled = true;
  EXPECT_EQ(current(), expected);
  EXPECT_EQ(file_text(file), to_json_text(expected));

  // The file is read only once: a change by hand is not seen and is overwritten by the next save.
  write_file(file, R"({"summary_backend": "local"})");
  EXPECT_EQ(current().summary_backend, SummaryBackend::openai);
  ASSERT_TRUE(set_record_window(true));
  expected.record_window = true;
  EXPECT_EQ(file_text(file), to_json_text(expected));
}

TEST_F(SettingsStore, FirstUseBeingASaveWritesTheFileAndCachesTheRecord) {
  if (!in_process_of_its_own()) return;
  ASSERT_TRUE(save(changed_settings()));
  EXPECT_EQ(current(), changed_settings());
  EXPECT_EQ(file_text(file), to_json_text(changed_settings()));
}

}  // namespace
}  // namespace minutari::test
