#include "core/transfer/export.hpp"

#include "core/transfer/manifest.hpp"
#include "core/transfer/zip_archive.hpp"
#include "tests/support/bundle_library.hpp"
#include "tests/support/ogg_pages.hpp"

#include <gtest/gtest.h>

#include <zip.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace minutari::transfer {
namespace {

using test::error_text;
using test::ok;

// The bytes of one entry, read with libzip.
std::string entry_bytes(const std::filesystem::path& archive_path, const std::string& name) {
  int code = 0;
  zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) return "<no archive>";
  zip_stat_t stat;
  std::string bytes;
  if (zip_stat(archive, name.c_str(), 0, &stat) == 0) {
    bytes.resize(stat.size);
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
  } else {
    bytes = "<no entry>";
  }
  zip_discard(archive);
  return bytes;
}

std::string file_bytes(const std::filesystem::path& file) {
  const auto bytes = test::read_bytes(file);
  return std::string(bytes.begin(), bytes.end());
}

class ExportTest : public test::BundleLibrary {
 protected:
  std::filesystem::path destination_ = dir_ / "out.mnut";
};

TEST_F(ExportTest, WritesStoredMediaAndADeflatedManifestDated1980InManifestOrder) {
  const std::vector<std::string> ids{"m2", "m1"};
  const mode_t mask = ::umask(022);
  ok(export_bundle(db_, ids, destination_));
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(destination_).permissions(), static_cast<std::filesystem::perms>(0644));

  const auto entries = test::inspect_zip(destination_);
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    names.push_back(entry.name);
    EXPECT_EQ(entry.method, entry.name == "manifest.json" ? 8 : 0) << entry.name;
    EXPECT_EQ(entry.date_time, (std::vector<int>{1980, 1, 1, 0, 0, 0})) << entry.name;
    EXPECT_EQ(entry.extra_bytes, 0) << entry.name << " carries an extra field (ZIP64?)";
    EXPECT_TRUE(entry.crc_ok) << entry.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"audio/m2.mic.opus", "audio/m2.sys.opus", "audio/m1.mic.opus",
                                             "audio/m1.sys.opus", "audio/m1.mic.clean.opus",
                                             "video/m1.window.mp4", "manifest.json"}));
  EXPECT_EQ(entry_bytes(destination_, "audio/m1.mic.opus"), file_bytes(m1_.mic_path));
  EXPECT_EQ(entry_bytes(destination_, "audio/m1.mic.clean.opus"), file_bytes(audio() / "m1.mic.clean.opus"));
  EXPECT_EQ(entry_bytes(destination_, "video/m1.window.mp4"), file_bytes(*m1_.window_path));

  const Bundle bundle = ok(read_manifest(entry_bytes(destination_, "manifest.json")));
  EXPECT_EQ(entry_bytes(destination_, "manifest.json"), ok(write_manifest(bundle)));
  ASSERT_EQ(bundle.meetings.size(), 2u);
  EXPECT_EQ(bundle.version, 1u);

  const MeetingEntry& bare = bundle.meetings[0];
  EXPECT_EQ(bare.meeting, m2_);
  EXPECT_FALSE(bare.has_clean_mic);
  EXPECT_FALSE(bare.has_video);
  EXPECT_TRUE(bare.folder_path.empty());
  EXPECT_TRUE(bare.tags.empty() && bare.bookmarks.empty() && bare.action_points.empty() && bare.participants.empty());
  EXPECT_EQ(bare.speaker_colors, (std::vector<db::SpeakerColorRow>{{"Speaker 3", "#10B981"}}));

  const MeetingEntry& full = bundle.meetings[1];
  EXPECT_EQ(full.meeting, m1_);
  EXPECT_EQ(full.segments, ok(db_.list_segments("m1")));
  EXPECT_EQ(full.action_points, ok(db_.list_action_points("m1")));
  EXPECT_EQ(full.bookmarks, ok(db_.list_bookmarks_for_meeting("m1")));
  EXPECT_EQ(full.tags, (std::vector<std::string>{"Q3", "sales"}));
  EXPECT_EQ(full.speaker_colors,
            (std::vector<db::SpeakerColorRow>{{"Anna", "#EF4444"}, {"Speaker 1", "#3B82F6"}}));
  EXPECT_EQ(full.participants, (std::vector<std::string>{"Anna", "Bob", "Carl"}));
  EXPECT_EQ(full.folder_path, (std::vector<std::string>{"Clients", "Acme"}));
  EXPECT_TRUE(full.has_clean_mic);
  EXPECT_TRUE(full.has_video);
}

TEST_F(ExportTest, LeavesOutMissingOptionalFilesAndAnEmptyVideoPath) {
  std::filesystem::remove(audio() / "m1.mic.clean.opus");
  ok(db_.set_meeting_window_path("m1", ""));
  const std::vector<std::string> ids{"m1"};
  ok(export_bundle(db_, ids, destination_));
  const Bundle bundle = ok(read_manifest(entry_bytes(destination_, "manifest.json")));
  EXPECT_FALSE(bundle.meetings.at(0).has_clean_mic);
  EXPECT_FALSE(bundle.meetings.at(0).has_video);
  EXPECT_EQ(test::inspect_zip(destination_).size(), 3u);
}

TEST_F(ExportTest, KeepsTheInnermost256FolderNames) {
  std::optional<int64_t> parent;
  for (int depth = 0; depth < 300; ++depth) parent = ok(db_.create_folder("f" + std::to_string(depth), parent));
  const auto names = folder_path_names(ok(db_.list_folders()), parent);
  ASSERT_EQ(names.size(), 256u);
  EXPECT_EQ(names.front(), "f44");
  EXPECT_EQ(names.back(), "f299");
  EXPECT_TRUE(folder_path_names(ok(db_.list_folders()), 999'999).empty());
}

TEST_F(ExportTest, AFailureLeavesTheDestinationAsItWas) {
  struct Case {
    std::vector<std::string> ids;
    std::string error;
  };
  const std::string m2_mic = m2_.mic_path;
  const Case cases[] = {
      {{}, "no meetings selected for export"},
      {{"m1", "nope"}, "meeting nope not found"},
      {{"m1", "m1"}, "zip start audio/m1.mic.opus: File already exists"},
      {{"m1", "m2"}, "meeting m2: microphone track missing: " + m2_mic},
  };
  test::write_file(destination_, "the user's old file");
  std::filesystem::remove(m2_mic);
  for (const auto& [ids, error] : cases) {
    EXPECT_EQ(error_text(export_bundle(db_, ids, destination_)), error);
    EXPECT_EQ(file_bytes(destination_), "the user's old file");
  }
  for (const auto& file : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_FALSE(file.path().filename().string().starts_with("out.mnut.")) << "left behind: " << file.path();
  }
}

TEST_F(ExportTest, ReplacesAnExistingBundleOnlyWhenComplete) {
  test::write_file(destination_, "old");
  const std::vector<std::string> ids{"m2"};
  ok(export_bundle(db_, ids, destination_));
  EXPECT_EQ(test::inspect_zip(destination_).size(), 3u);

  std::filesystem::remove(m2_.sys_path);
  EXPECT_EQ(error_text(export_bundle(db_, ids, destination_)), "meeting m2: system track missing: " + m2_.sys_path);
  EXPECT_EQ(test::inspect_zip(destination_).size(), 3u);

  const auto nowhere = dir_ / "missing-folder" / "out.mnut";
  const std::vector<std::string> m1{"m1"};
  EXPECT_TRUE(error_text(export_bundle(db_, m1, nowhere)).starts_with("create bundle " + nowhere.string() + ": "));
}

TEST_F(ExportTest, ManyMeetingsNeedNoMoreOpenFilesThanOne) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  limit.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  std::vector<std::string> ids;
  for (int i = 0; i < 100; ++i) {
    db::MeetingRow copy = m2_;
    copy.id = "copy" + std::to_string(i);
    ok(db_.insert_full_meeting(copy));
    ids.push_back(copy.id);
  }
  ok(export_bundle(db_, ids, destination_));
  EXPECT_EQ(test::inspect_zip(destination_).size(), 201u);
}

// Each failure to copy a media file names the file's entry, also when the file is read only as the bundle is
// finished, long after it was added.
TEST_F(ExportTest, AMediaFileThatCannotBeCopiedNamesItsEntry) {
  const struct {
    std::string what;
    std::function<void(const std::filesystem::path&)> make;
    std::string error;
  } cases[] = {
      {"4 GiB, as a sparse file that takes no room",
       [](const std::filesystem::path& file) { std::filesystem::resize_file(file, uint64_t{1} << 32); },
       "zip copy video/m1.window.mp4: Large file option has not been set"},
      {"a folder, which opens but cannot be read",
       [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       },
       "zip copy video/m1.window.mp4: Is a directory"},
  };
  const std::vector<std::string> ids{"m1"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(*m1_.window_path);
    test::write_file(*m1_.window_path, "video");
    c.make(*m1_.window_path);
    EXPECT_EQ(error_text(export_bundle(db_, ids, destination_)), c.error);
    EXPECT_FALSE(std::filesystem::exists(destination_));
  }
}

TEST_F(ExportTest, ATextEntryThatCannotBeBegunSaysSo) {
  auto archive = ok(zip_create(destination_));
  const TextEntryContexts contexts{.start = "start manifest", .write = "write manifest"};
  ok(zip_add_text(archive, manifest_entry_name, "{}", contexts));
  EXPECT_EQ(error_text(zip_add_text(archive, manifest_entry_name, "{}", contexts)),
            "start manifest: File already exists");
}

}  // namespace
}  // namespace minutari::transfer
