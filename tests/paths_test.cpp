#include "core/paths.hpp"
#include "core/text.hpp"

#include "tests/support/env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(Paths, LibraryFoldersAreCreatedUnderXdgDataHomeAndCopiesUnderXdgCacheHome) {
  TempDir data;
  TempDir cache;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScopedEnv xdg_cache("XDG_CACHE_HOME", cache.path().string());
  const auto root = data / "Minutari";

  EXPECT_EQ(paths::app_support_dir(), root);
  EXPECT_EQ(paths::models_dir(), root / "models");
  EXPECT_EQ(paths::audio_cache_dir(), cache / "Minutari");
  EXPECT_EQ(paths::demo_dir(), root / "demo");
  EXPECT_EQ(paths::db_path(), root / "db.sqlite");
  for (const char* folder : {"models", "audio", "demo"}) EXPECT_TRUE(fs::is_directory(root / folder));
  EXPECT_FALSE(fs::exists(root / "audio" / "cache"));

  const auto live = paths::audio_paths_for("6f1c");
  ASSERT_TRUE(live);
  EXPECT_EQ(live->mic, root / "audio" / "6f1c.mic.wav");
  EXPECT_EQ(live->sys, root / "audio" / "6f1c.sys.wav");
  const auto final_tracks = paths::final_audio_paths_for("20250314_0930_Zoom");
  ASSERT_TRUE(final_tracks);
  EXPECT_EQ(final_tracks->mic, root / "audio" / "20250314_0930_Zoom.mic.opus");
  EXPECT_EQ(final_tracks->sys, root / "audio" / "20250314_0930_Zoom.sys.opus");

  // Removed folders come back on the next call.
  fs::remove_all(root / "audio");
  fs::remove_all(cache / "Minutari");
  EXPECT_TRUE(paths::audio_cache_dir());
  EXPECT_TRUE(fs::is_directory(root / "audio"));
  EXPECT_TRUE(fs::is_directory(cache / "Minutari"));
}

TEST(Paths, HomeFolderIsUsedWithoutXdgDataHomeOrXdgCacheHome) {
  TempDir home;
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv xdg_cache("XDG_CACHE_HOME", "relative/cache");
  ScopedEnv home_env("HOME", home.path().string());
  EXPECT_EQ(paths::app_support_dir(), home / ".local/share/Minutari");
  EXPECT_EQ(paths::audio_cache_dir(), home / ".cache/Minutari");
}

TEST(Paths, CopiesKeptInTheLibraryByEarlierVersionsAreDroppedUnlessTheCacheLiesThere) {
  struct Case {
    const char* cache_home;  // under the data folder's "Minutari/audio"
    bool dropped;
  };
  for (const Case& c : {Case{"../../elsewhere", true}, Case{"cache", false}, Case{"cache/inner", false}}) {
    TempDir data;
    ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    const fs::path audio = data / "Minutari" / "audio";
    const fs::path old_copy = audio / "cache" / "m.mic.wav";
    fs::create_directories(old_copy.parent_path());
    write_file(old_copy);
    ScopedEnv xdg_cache("XDG_CACHE_HOME", (audio / c.cache_home).lexically_normal().string());
    ASSERT_TRUE(paths::audio_cache_dir()) << c.cache_home;
    EXPECT_EQ(fs::exists(old_copy), !c.dropped) << c.cache_home;
  }
}

TEST(Paths, NoResolvableHomeIsReportedByEveryGetter) {
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", "not/an/absolute/home");
  const std::string expected = "could not resolve project directories on this OS";
  EXPECT_EQ(paths::app_support_dir().error().text(), expected);
  EXPECT_EQ(paths::models_dir().error().text(), expected);
  EXPECT_EQ(paths::audio_cache_dir().error().text(), expected);
  EXPECT_EQ(paths::demo_dir().error().text(), expected);
  EXPECT_EQ(paths::db_path().error().text(), expected);
  EXPECT_EQ(paths::audio_paths_for("x").error().text(), expected);
  EXPECT_EQ(paths::final_audio_paths_for("x").error().text(), expected);
}

TEST(Paths, FileInPlaceOfAFolderGivesTheSystemErrorWithThePath) {
  TempDir data;
  write_file(data / "Minutari");
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  const auto audio = paths::audio_dir();
  ASSERT_FALSE(audio);
  EXPECT_THAT(audio.error().text(), HasSubstr((data / "Minutari").string()));
  EXPECT_THAT(audio.error().text(), HasSubstr("Not a directory"));
}

TEST(Paths, DatabaseOverrideWinsWithoutAHomeFolder) {
  TempDir data;
  const auto override_path = data / "demo" / "db.sqlite";
  // The override lasts as long as the process, so it is set in a child process of its own, which the other
  // tests of this program never see.
  EXPECT_EXIT(
      {
        ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        ScopedEnv home("HOME", "relative");
        paths::set_db_path_override(override_path);
        const bool overridden = paths::db_path() == override_path && fs::is_directory(data / "demo");
        std::exit(overridden ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

struct SanitizeCase {
  std::string input;
  std::string expected;
};

class Sanitize : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(Sanitize, MakesAFileNameComponent) {
  EXPECT_EQ(paths::sanitize_name_component(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, Sanitize,
    ::testing::Values(
        SanitizeCase{"Zoom Meeting: Q3 / Plan?", "Zoom Meeting- Q3 - Plan"},
        SanitizeCase{"  ..Weekly\tsync..  ", "Weekly sync"},
        SanitizeCase{"a\\b*c\"d<e>f|g", "a-bcdefg"},
        SanitizeCase{"***??  .. ", ""},
        SanitizeCase{"", ""},
        SanitizeCase{"line\nbreak\x01here", "line break here"},
        SanitizeCase{"del\x7f" "c1\xc2\x85" "end", "del c1 end"},
        SanitizeCase{"no\xe2\x80\x83" "break\xc2\xa0space", "no break space"},  // Unicode white space
        SanitizeCase{std::string(80, 'a'), std::string(60, 'a')},
        SanitizeCase{std::string(59, 'a') + " tail", std::string(59, 'a')},
        SanitizeCase{std::string(59, 'a') + ".tail", std::string(59, 'a') + "."},
        SanitizeCase{"../../etc/passwd", "-..-etc-passwd"}));

TEST(Sanitize, MultiByteCharactersCountAsOneEach) {
  std::string title;
  for (int i = 0; i < 70; ++i) title += "é";
  std::string expected;
  for (int i = 0; i < 60; ++i) expected += "é";
  EXPECT_EQ(paths::sanitize_name_component(title), expected);
}

TEST(Basename, LongestTrackNameFitsInAFileName) {
  for (const std::string character : {"\xc3\xa9", "\xe4\xbc\x9a", "\xf0\x9f\x98\x80"}) {  // 2, 3 and 4 bytes
    std::string title;
    for (int i = 0; i < 60; ++i) title += character;
    const auto base = paths::recording_basename(INT64_MIN, title, title);
    EXPECT_LE(base.size(), paths::max_basename_bytes);
    EXPECT_EQ(base.substr(0, 22 + 40), "t-9223372036854775808_" + title.substr(0, 40));
    EXPECT_EQ(text::valid_utf8(base), base) << "cut inside a character";

    TempDir folder;
    const auto longest = base + " (99999).mic.clean.opus";
    EXPECT_LE(longest.size(), 255u);
    write_file(folder / longest);
  }
}

struct BasenameCase {
  const char* tz;
  int64_t start;
  std::string title;
  std::string topic;
  std::string expected;
};

class Basename : public ::testing::TestWithParam<BasenameCase> {};

TEST_P(Basename, JoinsLocalDateTitleAndTopic) {
  ScopedEnv tz("TZ", GetParam().tz);
  tzset();
  EXPECT_EQ(paths::recording_basename(GetParam().start, GetParam().title, GetParam().topic), GetParam().expected);
}

constexpr int64_t march_14_2025_0930_utc = 1741944600;

INSTANTIATE_TEST_SUITE_P(
    TimeZones, Basename,
    ::testing::Values(
        BasenameCase{"UTC0", march_14_2025_0930_utc, "", "", "20250314_0930"},
        BasenameCase{"UTC0", march_14_2025_0930_utc + 59, "Zoom", "", "20250314_0930_Zoom"},
        BasenameCase{"UTC0", march_14_2025_0930_utc, "Zoom Meeting: Q3", "Budget?", "20250314_0930_Zoom Meeting- Q3_Budget"},
        BasenameCase{"UTC0", march_14_2025_0930_utc, " ..?* ", "Plan", "20250314_0930_Plan"},
        BasenameCase{"UTC0", 0, "", "", "19700101_0000"},
        BasenameCase{"UTC0", -60, "", "", "19691231_2359"},
        BasenameCase{"<+0530>-5:30", march_14_2025_0930_utc, "Zoom", "", "20250314_1500_Zoom"},
        BasenameCase{"<+0530>-5:30", 0, "", "", "19700101_0530"},
        BasenameCase{"<-10>10", march_14_2025_0930_utc, "", "", "20250313_2330"},
        BasenameCase{"UTC0", INT64_MAX, "", "", "t9223372036854775807"},
        BasenameCase{"UTC0", INT64_MIN, "x", "", "t-9223372036854775808_x"}));

TEST(UniqueBasename, AnyExistingTrackOfTheBaseTakesIt) {
  for (const char* suffix : {".mic.opus", ".sys.opus", ".mic.clean.opus", ".window.mp4"}) {
    TempDir folder;
    write_file(folder / (std::string("b") + suffix));
    EXPECT_EQ(paths::unique_opus_basename(folder.path(), "b"), "b (2)") << suffix;
  }
}

TEST(UniqueBasename, CountsUpPastTakenNames) {
  TempDir folder;
  EXPECT_EQ(paths::unique_opus_basename(folder.path(), "b"), "b");
  write_file(folder / "b.mic.opus");
  write_file(folder / "b (2).sys.opus");
  write_file(folder / "b (3).mic.opus");
  write_file(folder / "b.txt");
  EXPECT_EQ(paths::unique_opus_basename(folder.path(), "b"), "b (4)");
}

TEST(UniqueBasename, DanglingLinkCountsAsAbsent) {
  TempDir folder;
  fs::create_symlink(folder / "missing", folder / "b.mic.opus");
  EXPECT_EQ(paths::unique_opus_basename(folder.path(), "b"), "b");
  write_file(folder / "missing");
  EXPECT_EQ(paths::unique_opus_basename(folder.path(), "b"), "b (2)");
}

TEST(CleanMicPath, ReplacesTheLastExtension) {
  EXPECT_EQ(paths::clean_mic_path("/a/b.mic.opus"), "/a/b.mic.clean.opus");
  EXPECT_EQ(paths::clean_mic_path("/a/b.mic.wav"), "/a/b.mic.clean.opus");
  EXPECT_EQ(paths::clean_mic_path("/a/noext"), "/a/noext.clean.opus");
  EXPECT_EQ(paths::clean_mic_path("/a/.hidden"), "/a/.hidden.clean.opus");
  EXPECT_EQ(paths::clean_mic_path("b (2).mic.opus"), "b (2).mic.clean.opus");
}

}  // namespace
}  // namespace minutari::test
