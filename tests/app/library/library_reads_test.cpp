#include "app/library/LibraryReads.h"
#include "app/support/DateTexts.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace minutari::app {
namespace {

// Every case ends with every record and list of the core released.
class LibraryReads : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(fake::FakeCore::liveHandles(), 0U) << "handles left unreleased"; }

  fake::FakeCore core_;
};

MeetingFfi meetingRow(std::string id, int64_t startedAt, int64_t endedAt) {
  MeetingFfi row;
  row.id = std::move(id);
  row.started_at = startedAt;
  row.ended_at = endedAt;
  row.app_name = "Zoom";
  row.app_bundle_id = "us.zoom.xos";
  row.title = "Planning";
  row.mic_path = "/a/m.mic.ogg";
  row.sys_path = "/a/m.sys.ogg";
  row.status = "done";
  row.error = "";
  row.window_path = "/a/m.window.mp4";
  row.summary = "## Decisions";
  row.summary_source = "local";
  return row;
}

TEST_F(LibraryReads, MeetingsKeepListOrderAndAnUnendedMeetingHasNoEnd) {
  core_.addMeeting(meetingRow("old", 0, 90));
  core_.addMeeting(meetingRow("new", 1'700'000'000, 0));
  const QList<Meeting> meetings = materializeMeetings(ffi::library_list_meetings(10));
  ASSERT_EQ(meetings.size(), 2);
  const Meeting& unended = meetings[0];
  EXPECT_EQ(unended.id, QStringLiteral("new"));
  EXPECT_EQ(unended.startedAt, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
  EXPECT_FALSE(unended.endedAt);

  const Meeting& old = meetings[1];
  EXPECT_EQ(old.startedAt.toSecsSinceEpoch(), 0);
  EXPECT_EQ(old.startedAt.date(), QDate(1970, 1, 1));
  EXPECT_EQ(old.endedAt, QDateTime::fromSecsSinceEpoch(90, Qt::UTC));
  EXPECT_EQ(old.durationSecs, 90);

  EXPECT_EQ(fetchMeeting(QStringLiteral("old")), old);
  EXPECT_FALSE(fetchMeeting(QStringLiteral("gone")));
  EXPECT_EQ(fetchSummary(QStringLiteral("old")),
            (MeetingSummary{.text = QStringLiteral("## Decisions"), .source = QStringLiteral("local")}));
  EXPECT_EQ(fetchSummary(QStringLiteral("gone")), MeetingSummary());
}

// Times another program stored that no meeting can have are no dates: such a start is written as unknown,
// such an end is none.
TEST_F(LibraryReads, ImpossibleStoredTimesAreNoDates) {
  core_.addMeeting(meetingRow("late", 1'700'000'000, std::numeric_limits<int64_t>::max()));
  core_.addMeeting(meetingRow("none", std::numeric_limits<int64_t>::min(), 0));
  core_.addMeeting(meetingRow("past 9999", 253'402'300'800, 0));
  for (const Meeting& meeting : materializeMeetings(ffi::library_list_meetings(10))) {
    SCOPED_TRACE(meeting.id.toStdString());
    const bool late = meeting.id == QLatin1String("late");
    EXPECT_EQ(meeting.startedAt.isValid(), late);
    if (!late) {
      EXPECT_EQ(mediumDateShortTime(meeting.startedAt), QStringLiteral("Unknown date"));
    }
    EXPECT_FALSE(meeting.endedAt);
  }
}

TEST_F(LibraryReads, AMeetingCopiesEveryFieldOfItsRecordAndSizesItsFiles) {
  QTemporaryDir media;
  ASSERT_TRUE(media.isValid());
  const auto file = [&](const QString& name, qsizetype bytes) {
    QFile out(media.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(bytes, 'x'));
    return out.fileName();
  };
  const QString mic = file(QStringLiteral("m.mic.ogg"), 3);
  const QString sys = file(QStringLiteral("m.sys.ogg"), 5);
  const QString window = file(QStringLiteral("m.window.mp4"), 11);
  MeetingFfi row;
  row.id = "m1";
  row.started_at = 1'700'000'000;
  row.ended_at = 1'700'000'090;
  row.app_bundle_id = "us.zoom.xos";
  row.app_name = "Zoom";
  row.title = "Planning";
  row.mic_path = mic.toStdString();
  row.sys_path = sys.toStdString();
  row.status = "failed";
  row.error = "disk full";
  row.window_path = window.toStdString();
  core_.addMeeting(row);
  // The stand-in core plays the stored microphone track and keeps no playback cache.
  const Meeting expected{.id = QStringLiteral("m1"),
                         .startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC),
                         .endedAt = QDateTime::fromSecsSinceEpoch(1'700'000'090, Qt::UTC),
                         .durationSecs = 90,
                         .appName = QStringLiteral("Zoom"),
                         .appBundleID = QStringLiteral("us.zoom.xos"),
                         .title = QStringLiteral("Planning"),
                         .micPath = mic,
                         .playbackMicPath = mic,
                         .sysPath = sys,
                         .status = QStringLiteral("failed"),
                         .error = QStringLiteral("disk full"),
                         .windowPath = window,
                         .audioBytes = 8,
                         .videoBytes = 11,
                         .cacheBytes = 0};
  EXPECT_EQ(fetchMeeting(QStringLiteral("m1")), expected);
  EXPECT_EQ(materializeMeetings(ffi::library_list_meetings(10)), QList<Meeting>{expected});
}

TEST_F(LibraryReads, BookmarksMapNegativePositionsAndFolderZeroToAbsent) {
  core_.handlers().library_list_bookmarks_for_meeting = [](const std::string& meetingID) {
    return std::vector<BookmarkFfi>{
        {7, meetingID, -1, 4200, -1, -1, "", "the quote", "", 0, 1500, ""},
        {8, meetingID, 0, 0, 0, 12, "Ann", "q", "note", 3, 1'700'000'000'123, "Planning"},
    };
  };
  const QList<Bookmark> bookmarks = fetchBookmarks(QStringLiteral("m1"));
  ASSERT_EQ(bookmarks.size(), 2);
  EXPECT_EQ(bookmarks[0], (Bookmark{.id = 7,
                                    .meetingID = QStringLiteral("m1"),
                                    .segmentID = std::nullopt,
                                    .startMs = 4200,
                                    .charStart = std::nullopt,
                                    .charEnd = std::nullopt,
                                    .quote = QStringLiteral("the quote"),
                                    .folderID = std::nullopt,
                                    .createdAt = QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC)}));
  EXPECT_EQ(bookmarks[0].createdAt.toMSecsSinceEpoch(), 1500);
  EXPECT_EQ(bookmarks[1], (Bookmark{.id = 8,
                                    .meetingID = QStringLiteral("m1"),
                                    .segmentID = 0,
                                    .startMs = 0,
                                    .charStart = 0,
                                    .charEnd = 12,
                                    .speaker = QStringLiteral("Ann"),
                                    .quote = QStringLiteral("q"),
                                    .note = QStringLiteral("note"),
                                    .folderID = 3,
                                    .createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC),
                                    .meetingTitle = QStringLiteral("Planning")}));
}

TEST_F(LibraryReads, PerMeetingListsConvertEveryField) {
  auto& h = core_.handlers();
  h.library_list_segments = [](const std::string& id) {
    return std::vector<SegmentFfi>{{1, id, 0, 900, "", "Hello"}, {2, id, 900, 2000, "Speaker 2", "Hi"}};
  };
  h.library_list_tags_for_meeting = [](const std::string&) { return std::vector<TagFfi>{{4, "budget"}}; };
  h.library_list_action_points = [](const std::string& id) {
    return std::vector<ActionPointFfi>{{9, id, "Send notes", "", true, "rem-1"}};
  };
  h.library_list_speaker_suggestions = [](const std::string& id) {
    return std::vector<SpeakerSuggestionFfi>{{5, id, "Speaker 2", "Anna", 0.75F, ""}};
  };
  h.library_list_category_suggestions = [](const std::string& id) {
    return std::vector<CategorySuggestionFfi>{{6, id, "folder", 0, "Clients", 0.5F}};
  };
  const QString m1 = QStringLiteral("m1");
  EXPECT_EQ(fetchSegments(m1), (QList<Segment>{{1, m1, 0, 900, {}, QStringLiteral("Hello")},
                                               {2, m1, 900, 2000, QStringLiteral("Speaker 2"), QStringLiteral("Hi")}}));
  EXPECT_EQ(fetchTags(m1), (QList<Tag>{{4, QStringLiteral("budget")}}));
  EXPECT_EQ(fetchActionPoints(m1),
            (QList<ActionPoint>{{9, m1, QStringLiteral("Send notes"), {}, true, QStringLiteral("rem-1")}}));
  EXPECT_EQ(fetchSpeakerSuggestions(m1),
            (QList<SpeakerSuggestion>{{5, m1, QStringLiteral("Speaker 2"), QStringLiteral("Anna"), 0.75F, {}}}));
  EXPECT_EQ(fetchCategorySuggestions(m1),
            (QList<CategorySuggestion>{{6, m1, QStringLiteral("folder"), 0, QStringLiteral("Clients")}}));
  // A list the core does not answer arrives empty.
  h.library_list_segments = nullptr;
  EXPECT_TRUE(fetchSegments(m1).isEmpty());
}

TEST_F(LibraryReads, ParticipantsDropEmptyLinesButKeepSpaces) {
  const std::pair<const char*, QStringList> cases[] = {
      {"Ann\n\nBob\n", {QStringLiteral("Ann"), QStringLiteral("Bob")}},
      {" Cy", {QStringLiteral(" Cy")}},
      {"", {}},
  };
  for (const auto& [text, names] : cases) {
    core_.handlers().library_meeting_participants = [text = std::string(text)](const std::string&) { return text; };
    EXPECT_EQ(fetchVideoParticipants(QStringLiteral("m1")), names) << text;
  }
}

TEST_F(LibraryReads, SearchRecordsBecomeHitsAndGroups) {
  auto& h = core_.handlers();
  h.library_search_meetings = [](const std::string&, int64_t) {
    MeetingSearchHitFfi speakers{meetingRow("m1", 10, 70), false, true, "Me,,Bob"};
    MeetingSearchHitFfi title{meetingRow("m2", 20, 0), true, false, ""};
    return std::vector<MeetingSearchHitFfi>{speakers, title};
  };
  const auto groups = takeList(ffi::library_search_meetings("q", 50), searchGroupOf);
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].meeting.id, QStringLiteral("m1"));
  EXPECT_EQ(groups[0].meeting.endedAt, QDateTime::fromSecsSinceEpoch(70, Qt::UTC));
  EXPECT_FALSE(groups[0].matchedTitle);
  EXPECT_TRUE(groups[0].matchedSummary);
  EXPECT_EQ(groups[0].matchedSpeakers, (QStringList{QStringLiteral("Me"), QString(), QStringLiteral("Bob")}));
  EXPECT_TRUE(groups[0].snippets.isEmpty());
  EXPECT_TRUE(groups[1].matchedTitle);
  EXPECT_TRUE(groups[1].matchedSpeakers.isEmpty());
  EXPECT_FALSE(groups[1].meeting.endedAt);

  // A comma inside a name: the labels are read as the meeting has them.
  h.library_meeting_speakers = [](const std::string& meetingID) {
    return meetingID == "m3" ? std::vector<std::string>{"Okafor", "Smith, Jane", "Okafor, Ada"} : std::vector<std::string>{};
  };
  h.library_search_meetings = [](const std::string&, int64_t) {
    return std::vector<MeetingSearchHitFfi>{{meetingRow("m3", 30, 0), false, false, "Okafor,Okafor, Ada"},
                                            {meetingRow("m3", 30, 0), false, false, "Smith, Jane"}};
  };
  const auto named = takeList(ffi::library_search_meetings("q", 50), searchGroupOf);
  ASSERT_EQ(named.size(), 2);
  EXPECT_EQ(named[0].matchedSpeakers, (QStringList{QStringLiteral("Okafor"), QStringLiteral("Okafor, Ada")}));
  EXPECT_EQ(named[1].matchedSpeakers, QStringList{QStringLiteral("Smith, Jane")});

  h.library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"m1", 3, 100, 200, "Ann", "the budget", "the \x02" "budget\x03"}};
  };
  h.library_semantic_search = [](const std::string&, int64_t) {
    return std::vector<SemanticHitFfi>{{"m2", 4, 300, 400, "", "money matters", 0.9F}};
  };
  const QString m1 = QStringLiteral("m1");
  const QString m2 = QStringLiteral("m2");
  EXPECT_EQ(takeList(ffi::library_search("budget", 50), keywordHitOf),
            (QList<SearchHit>{{3, m1, 100, 200, QStringLiteral("Ann"), QStringLiteral("the budget"),
                               QStringLiteral("the \u0002budget\u0003"), false}}));
  EXPECT_EQ(takeList(ffi::library_semantic_search("budget", 30), semanticHitOf),
            (QList<SearchHit>{{4, m2, 300, 400, {}, QStringLiteral("money matters"), QStringLiteral("money matters"),
                               true}}));
}

TEST_F(LibraryReads, FoldersAtTheTopLevelHaveNoParent) {
  core_.handlers().library_list_folders = [] {
    return std::vector<FolderFfi>{{1, "Clients", 0}, {2, "Acme", 1}};
  };
  core_.handlers().library_list_speakers = [] { return std::vector<SpeakerCountFfi>{{"Ann", 3}}; };
  EXPECT_EQ(takeList(ffi::library_list_folders(), folderOf),
            (QList<Folder>{{1, QStringLiteral("Clients"), std::nullopt}, {2, QStringLiteral("Acme"), 1}}));
  EXPECT_EQ(takeList(ffi::library_list_speakers(), speakerCountOf), (QList<SpeakerCount>{{QStringLiteral("Ann"), 3}}));
}

}  // namespace
}  // namespace minutari::app
