#include "core/transfer/import.hpp"

#include "core/paths.hpp"
#include "core/transfer/export.hpp"
#include "core/transfer/manifest.hpp"
#include "tests/support/bundle_library.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/ogg_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace minutari::transfer {
namespace {

using test::CraftedEntry;
using test::error_text;
using test::ok;

// What an import may change: every row it could write, and the audio folder.
struct LibraryState {
  int64_t meetings = 0;
  int64_t segments = 0;
  std::vector<db::FolderRow> folders;
  std::vector<db::TagRow> tags;
  std::vector<db::SpeakerColorRow> colors;
  int64_t bookmarks = 0;
  std::vector<std::string> files;

  bool operator==(const LibraryState&) const = default;
};

class ImportTest : public test::BundleLibrary {
 protected:
  LibraryState state() {
    return {ok(db_.count_meetings()),    ok(db_.count_segments()),        ok(db_.list_folders()),
            ok(db_.list_tags()),         ok(db_.list_speaker_colors()),   ok(db_.total_bookmark_count()),
            audio_files()};
  }

  std::filesystem::path exported(const std::vector<std::string>& ids) {
    const auto bundle = dir_ / "export.mnut";
    ok(export_bundle(db_, ids, bundle));
    return bundle;
  }

  // A bundle of one meeting "x" whose tracks are m1's, with the entry adjusted by `change`.
  template <class Change>
  std::filesystem::path crafted(Change&& change, std::vector<CraftedEntry> extra_entries = {}) {
    MeetingEntry entry{.meeting = {.id = "x", .mic_path = "/elsewhere/x.mic.opus", .sys_path = "/elsewhere/x.sys.opus",
                                   .status = "done"}};
    std::vector<CraftedEntry> entries{{.name = "audio/x.mic.opus", .file = m1_.mic_path},
                                      {.name = "audio/x.sys.opus", .file = m1_.sys_path}};
    Bundle bundle{.meetings = {entry}};
    change(bundle);
    entries.insert(entries.end(), extra_entries.begin(), extra_entries.end());
    // First here, last in what the export writes: readers rely on no order.
    entries.insert(entries.begin(), {.name = "manifest.json", .content = ok(write_manifest(bundle)), .deflate = true});
    const auto archive = dir_ / "crafted.mnut";
    test::write_crafted_zip(archive, entries);
    return archive;
  }
};

TEST_F(ImportTest, RestoresEveryMeetingUnderANewIdentifierAndReusesFoldersAndTags) {
  const auto bundle = exported({"m1", "m2"});
  const auto first = ok(import_bundle(db_, bundle, audio()));
  const auto after_first = state();
  const auto second = ok(import_bundle(db_, bundle, audio()));

  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  std::vector<std::string> all{"m1", "m2", first[0], first[1], second[0], second[1]};
  std::ranges::sort(all);
  EXPECT_EQ(std::ranges::unique(all).begin(), all.end()) << "identifiers are not new";
  EXPECT_EQ(ok(db_.list_folders()), after_first.folders) << "the second import made folders again";
  EXPECT_EQ(ok(db_.list_tags()), after_first.tags);

  for (const auto& id : {first[0], second[0]}) {
    const db::MeetingRow row = *ok(db_.get_meeting(id));
    db::MeetingRow expected = m1_;
    expected.id = id;
    expected.mic_path = (audio() / (id + ".mic.opus")).string();
    expected.sys_path = (audio() / (id + ".sys.opus")).string();
    expected.window_path = (audio() / (id + ".window.mp4")).string();
    EXPECT_EQ(row, expected);
    EXPECT_EQ(test::read_bytes(row.mic_path), test::read_bytes(m1_.mic_path));
    EXPECT_EQ(test::read_bytes(row.sys_path), test::read_bytes(m1_.sys_path));
    EXPECT_EQ(test::read_bytes(*row.window_path), test::read_bytes(*m1_.window_path));
    EXPECT_EQ(test::read_bytes(paths::clean_mic_path(row.mic_path)), test::read_bytes(audio() / "m1.mic.clean.opus"));

    const auto segments = ok(db_.list_segments(id));
    const auto old_segments = ok(db_.list_segments("m1"));
    ASSERT_EQ(segments.size(), old_segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i].text, old_segments[i].text);
      EXPECT_EQ(segments[i].speaker, old_segments[i].speaker);
      EXPECT_EQ(segments[i].start_ms, old_segments[i].start_ms);
    }
    const auto bookmarks = ok(db_.list_bookmarks_for_meeting(id));
    ASSERT_EQ(bookmarks.size(), 3u);
    EXPECT_EQ(bookmarks[0].segment_id, segments[0].id);
    EXPECT_EQ(bookmarks[0].note, "greeting");
    EXPECT_EQ(bookmarks[0].char_end, 5);
    EXPECT_EQ(bookmarks[1].segment_id, std::nullopt);
    EXPECT_EQ(bookmarks[1].quote, "loose");
    EXPECT_EQ(bookmarks[2].segment_id, segments[2].id);

    const auto points = ok(db_.list_action_points(id));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0].done);
    EXPECT_EQ(points[0].assignee, "Anna");
    EXPECT_EQ(points[0].reminder_id, std::nullopt);
    EXPECT_FALSE(points[1].done);

    EXPECT_EQ(ok(db_.list_meeting_participants(id)), (std::vector<std::string>{"Anna", "Bob", "Carl"}));
    EXPECT_EQ(ok(db_.list_tags_for_meeting(id)), ok(db_.list_tags_for_meeting("m1")));
  }
  const db::MeetingRow bare = *ok(db_.get_meeting(first[1]));
  EXPECT_EQ(bare.window_path, std::nullopt);
  EXPECT_EQ(bare.folder_id, std::nullopt);
  EXPECT_EQ(bare.error, "boom");
  EXPECT_FALSE(std::filesystem::exists(paths::clean_mic_path(bare.mic_path)));
}

TEST_F(ImportTest, ReadsWhatTheManifestPromisesAndNoMore) {
  const auto archive = crafted([](Bundle& bundle) {
    bundle.version = 0;
    MeetingEntry& entry = bundle.meetings[0];
    entry.has_clean_mic = true;  // but no such entry
    entry.meeting.window_path = "/elsewhere/x.window.mp4";
    entry.meeting.folder_id = 77;
    entry.folder_path = {"Clients", "Beta"};
    entry.segments = {{.id = 5, .text = "first"}, {.id = 5, .start_ms = 10, .text = "second"}};
    entry.bookmarks = {{.segment_id = 5, .quote = "q"}, {.segment_id = 6, .start_ms = 42, .quote = "r"}};
    entry.speaker_colors = {{"Anna", "#111111"}};
  });
  const auto ids = ok(import_bundle(db_, archive, audio()));
  ASSERT_EQ(ids.size(), 1u);
  const db::MeetingRow row = *ok(db_.get_meeting(ids[0]));
  EXPECT_EQ(row.window_path, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(paths::clean_mic_path(row.mic_path)));

  const auto folders = ok(db_.list_folders());
  const auto by_id = [](const db::FolderRow& folder) { return folder.id; };
  const auto beta = std::ranges::find(folders, row.folder_id, by_id);
  ASSERT_NE(beta, folders.end());
  EXPECT_EQ(beta->name, "Beta");
  const auto clients = std::ranges::find(folders, beta->parent_id, by_id);
  ASSERT_NE(clients, folders.end());
  EXPECT_EQ(clients->name, "Clients");
  EXPECT_EQ(clients->parent_id, std::nullopt);
  EXPECT_EQ(std::ranges::count(folders, "Clients", &db::FolderRow::name), 1) << "Clients was made again";

  const auto segments = ok(db_.list_segments(ids[0]));
  const auto bookmarks = ok(db_.list_bookmarks_for_meeting(ids[0]));
  ASSERT_EQ(bookmarks.size(), 2u);
  EXPECT_EQ(bookmarks[0].segment_id, segments.at(1).id) << "the later of two equal old ids wins";
  EXPECT_EQ(bookmarks[1].segment_id, std::nullopt);
  EXPECT_EQ(bookmarks[1].start_ms, 42);
  EXPECT_EQ(ok(db_.list_speaker_colors()).front(), (db::SpeakerColorRow{"Anna", "#111111"}));

  EXPECT_TRUE(ok(import_bundle(db_, crafted([](Bundle& bundle) { bundle.meetings.clear(); }), audio())).empty());
}

TEST_F(ImportTest, RefusesBadBundlesWithoutWritingAnything) {
  const auto before = state();
  const auto version_2 = crafted([](Bundle& bundle) { bundle.version = 2; });
  EXPECT_EQ(error_text(import_bundle(db_, version_2, audio())),
            "bundle format v2 is newer than this app supports (v1); update the app");

  struct Case {
    std::string what;
    std::vector<CraftedEntry> entries;
    std::string error_start;
  };
  const std::string manifest = ok(write_manifest(Bundle{}));
  const auto huge = dir_ / "huge.json";
  test::write_file(huge, std::string(max_manifest_bytes + 1, ' '));
  const Case cases[] = {
      {"no manifest", {{.name = "audio/x.mic.opus", .content = "a"}}, "bundle is missing manifest.json: "},
      {"parent folder", {{.name = "../evil", .content = "a"}, {.name = "manifest.json", .content = manifest}},
       "read bundle zip: unsafe entry name \"../evil\""},
      {"inner parent", {{.name = "audio/../../evil", .content = "a"}, {.name = "manifest.json", .content = manifest}},
       "read bundle zip: unsafe entry name \"audio/../../evil\""},
      {"absolute", {{.name = "/tmp/evil", .content = "a"}, {.name = "manifest.json", .content = manifest}},
       "read bundle zip: unsafe entry name \"/tmp/evil\""},
      {"duplicate", {{.name = "manifest.json", .content = manifest}, {.name = "manifest.json", .content = manifest}},
       "read bundle zip: duplicate entry names"},
      {"link", {{.name = "audio/x.mic.opus", .content = "/etc/passwd", .symbolic_link = true},
                {.name = "manifest.json", .content = manifest}},
       "read bundle zip: entry \"audio/x.mic.opus\" is a symbolic link"},
      {"zip bomb manifest", {{.name = "manifest.json", .file = huge, .deflate = true}},
       "read manifest: declares 67108865 bytes, more than 67108864"},
      {"manifest declaring 4 GiB", {{.name = "manifest.json", .content = manifest, .deflate = true,
                                     .declared_size = 0xFFFFFFF0}},
       "read manifest: declares 4294967280 bytes, more than 67108864"},
      {"bad manifest", {{.name = "manifest.json", .content = "{\"version\":1}"}},
       "parse manifest: missing field `meetings` at line 1 column 13"},
  };
  const auto archive = dir_ / "bad.mnut";
  for (const auto& [what, entries, error_start] : cases) {
    test::write_crafted_zip(archive, entries);
    const std::string error = error_text(import_bundle(db_, archive, audio()));
    EXPECT_TRUE(error.starts_with(error_start)) << what << ": " << error;
  }
  EXPECT_EQ(state(), before);
}

TEST_F(ImportTest, RefusesDamagedArchivesAndRemovesWhatItCopied) {
  const auto bundle = exported({"m2", "m1"});
  const auto before = state();
  const auto bytes = test::read_bytes(bundle);

  // Flip a byte inside m1's stored microphone track: m2's tracks are copied first and must go again.
  const auto mic = test::read_bytes(m1_.mic_path);
  auto damaged = bytes;
  const auto at = std::search(damaged.begin(), damaged.end(), mic.begin(), mic.end());
  ASSERT_NE(at, damaged.end());
  at[static_cast<std::ptrdiff_t>(mic.size() / 2)] ^= 0x40;
  test::write_bytes(bundle, damaged);
  EXPECT_EQ(error_text(import_bundle(db_, bundle, audio())),
            "extract mic track for m1: extract audio/m1.mic.opus: CRC error");
  EXPECT_EQ(state(), before);

  const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  test::write_bytes(bundle, truncated);
  EXPECT_TRUE(error_text(import_bundle(db_, bundle, audio())).starts_with("read bundle zip: "));
  EXPECT_EQ(error_text(import_bundle(db_, dir_ / "absent.mnut", audio())),
            "open bundle " + (dir_ / "absent.mnut").string() + ": No such file or directory");
  EXPECT_EQ(state(), before);
}

TEST_F(ImportTest, AMissingTrackOrAFailedRowUndoesTheWholeImport) {
  const auto before = state();
  const auto no_mic = crafted([](Bundle& bundle) { bundle.meetings[0].meeting.id = "y"; },
                              {{.name = "audio/y.sys.opus", .file = m1_.sys_path}});
  EXPECT_EQ(error_text(import_bundle(db_, no_mic, audio())),
            "extract mic track for y: bundle entry audio/y.mic.opus missing: No such file");
  EXPECT_EQ(state(), before);

  // The second meeting fails in the database after the first one was stored complete.
  const auto blank_tag = crafted([](Bundle& bundle) {
    MeetingEntry good = bundle.meetings[0];
    good.folder_path = {"New", "Deeper"};
    good.tags = {"fresh"};
    good.speaker_colors = {{"Anna", "#222222"}};
    good.participants = {"P"};
    good.segments = {{.id = 1, .text = "t"}};
    MeetingEntry bad = bundle.meetings[0];
    bad.tags = {"   "};
    bundle.meetings = {good, bad};
  });
  EXPECT_EQ(error_text(import_bundle(db_, blank_tag, audio())), "empty tag name");
  EXPECT_EQ(state(), before);
}

TEST(ImportIntoTheLibrary, UsesTheProcessDatabaseAndAudioFolder) {
  test::LibraryHome home;
  test::TempDir scratch;
  const auto track = scratch / "t.opus";
  test::write_file(track, "OggS but not really");
  MeetingEntry entry{.meeting = {.id = "x", .status = "done"}};
  const auto archive = scratch / "b.mnut";
  const std::string manifest = ok(write_manifest(Bundle{.meetings = {entry}}));
  test::write_crafted_zip(archive, {{.name = "audio/x.mic.opus", .file = track},
                                    {.name = "audio/x.sys.opus", .file = track},
                                    {.name = "manifest.json", .content = manifest}});
  const auto ids = ok(import_meetings_bundle(archive));
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(home.meeting(ids[0]).mic_path, (home.audio_dir() / (ids[0] + ".mic.opus")).string());
  EXPECT_TRUE(std::filesystem::exists(home.audio_dir() / (ids[0] + ".sys.opus")));
}

}  // namespace
}  // namespace minutari::transfer
