// Another program may store a speaker, tag or colour name as a BLOB of the same bytes. SQL never finds a BLOB
// equal to a text, yet the lists read it as that text: every statement that names one compares by text, so
// what the lists show is what the statements find.
#include "tests/support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace minutari::test {
namespace {

using db::SpeakerColorRow;
using db::SpeakerCount;
using db::TagRow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StoredBlob : public StoreFixture {
 protected:
  void add_segment(const std::string& meeting, int64_t start_ms, std::string_view speaker_sql) {
    ASSERT_TRUE(raw().execute("INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES (?1, ?2, ?2, " +
                                  std::string(speaker_sql) + ", 'words')",
                              meeting, start_ms));
  }

  int64_t count(std::string_view sql) { return ok(raw().query_value<int64_t>(sql)); }
};

TEST_F(StoredBlob, SpeakerStatementsFindALabelStoredAsABlob) {
  add_meeting("m", 200);
  add_meeting("other", 100);
  add_segment("m", 0, "CAST('Speaker 1' AS BLOB)");
  add_segment("m", 1000, "'Ann'");
  add_segment("m", 2000, "CAST('Ann' AS BLOB)");
  add_segment("m", 3000, "x''");
  add_segment("other", 0, "CAST('Speaker 1' AS BLOB)");

  EXPECT_THAT(ok(db_.meeting_speakers("m")), ElementsAre("Speaker 1", "Ann"));
  EXPECT_THAT(ok(db_.list_speakers()), ElementsAre(SpeakerCount{"Speaker 1", 2}, SpeakerCount{"Ann", 1}));
  std::vector<std::string> with_speaker;
  for (const auto& meeting : ok(db_.meetings_with_speaker("Speaker 1", -1))) with_speaker.push_back(meeting.id);
  EXPECT_THAT(with_speaker, ElementsAre("m", "other"));

  ASSERT_TRUE(db_.rename_speaker("m", "Speaker 1", "Carl"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM segments WHERE meeting_id = 'm' AND speaker = 'Carl'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM segments WHERE meeting_id = 'other' AND speaker = CAST('Speaker 1' AS BLOB)"), 1);
  // The meeting changed through this connection is read again by its labels: each counts it once.
  EXPECT_THAT(ok(db_.list_speakers()),
              ElementsAre(SpeakerCount{"Ann", 1}, SpeakerCount{"Carl", 1}, SpeakerCount{"Speaker 1", 1}));
}

TEST_F(StoredBlob, ATagNamedByABlobIsTheTagOfThatName) {
  ASSERT_TRUE(raw().execute("INSERT INTO tags (name) VALUES ('Alpha'), (CAST('Work' AS BLOB)), ('Zulu')"));
  const auto work = ok(raw().query_value<int64_t>("SELECT id FROM tags WHERE name = CAST('Work' AS BLOB)"));
  EXPECT_EQ(ok(db_.upsert_tag(" Work ")), work);
  EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 3);
  const auto listed = ok(db_.list_tags());
  ASSERT_EQ(listed.size(), 3U);
  EXPECT_EQ(listed[1], (TagRow{work, "Work"}));
}

TEST_F(StoredBlob, FoldersSortByTheTextOfTheirNames) {
  ASSERT_TRUE(raw().execute("INSERT INTO folders (name) VALUES ('Alpha'), (CAST('Beta' AS BLOB)), ('Gamma')"));
  std::vector<std::string> names;
  for (const auto& folder : ok(db_.list_folders())) names.push_back(folder.name);
  EXPECT_THAT(names, ElementsAre("Alpha", "Beta", "Gamma"));
}

TEST_F(StoredBlob, ASpeakerColourNamedByABlobIsChangedAndClearedInPlace) {
  ASSERT_TRUE(raw().execute("INSERT INTO speaker_colors (name, color_hex) VALUES (CAST('Ann' AS BLOB), '#111111')"));
  ASSERT_TRUE(db_.set_speaker_color("Ann", "#222222"));
  EXPECT_THAT(ok(db_.list_speaker_colors()), ElementsAre(SpeakerColorRow{"Ann", "#222222"}));
  ASSERT_TRUE(db_.clear_speaker_color("Ann"));
  EXPECT_THAT(ok(db_.list_speaker_colors()), IsEmpty());
}

}  // namespace
}  // namespace minutari::test
