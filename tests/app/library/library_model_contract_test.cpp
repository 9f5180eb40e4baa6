// The library model over the real core: a library written straight into the core's database in a
// temporary folder, then read and edited through the model. Each case runs in a process of its own.
#include "app/browser/SearchHighlight.h"
#include "app/detail/TranscriptDocument.h"
#include "app/library/LibraryModel.h"
#include "app/library/LibraryReads.h"
#include "app/library/PendingRemoval.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <map>

namespace minutari::app {
namespace {

class LibraryModelOnRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    // Any read makes the core create its database.
    (void)materializeMeetings(ffi::library_list_meetings(1));
    const QString database = QDir(takeText(ffi::audio_dir_path())).filePath(QStringLiteral("../db.sqlite"));
    ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 5000);
  }
  void TearDown() override { sqlite3_close(db_); }

  void execute(const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  }
  void addMeeting(const std::string& id, int64_t startedAt, const std::string& status = "done") {
    execute("INSERT INTO meetings (id, started_at, ended_at, title, mic_path, sys_path, status, summary, "
            "summary_source) VALUES ('" + id + "', " + std::to_string(startedAt) + ", " +
            std::to_string(startedAt + 60) + ", 'Meeting " + id + "', '/m.mic', '/m.sys', '" + status +
            "', 'summary of " + id + "', 'local')");
  }
  int64_t createFolder(LibraryModel& model, const QString& name, std::optional<int64_t> parent) {
    EXPECT_TRUE(model.catalog().createFolder(name, parent).ok);
    for (const Folder& folder : model.catalog().allFolders()) {
      if (folder.name == name) return folder.id;
    }
    ADD_FAILURE() << "no folder " << name.toStdString();
    return 0;
  }
  void file(const std::string& meetingID, int64_t folderID) {
    ASSERT_TRUE(takeResult(ffi::library_move_meeting_to_folder(meetingID, folderID)).ok);
  }

  QTemporaryDir home_;
  sqlite3* db_ = nullptr;
};

TEST_F(LibraryModelOnRealCore, CountsRollUpThroughTheFolderTreeTheModelBuilt) {
  LibraryModel model;
  const int64_t a = createFolder(model, QStringLiteral("A"), std::nullopt);
  const int64_t b = createFolder(model, QStringLiteral("B"), a);
  const int64_t c = createFolder(model, QStringLiteral("C"), b);
  for (int i = 0; i < 6; ++i) addMeeting("m" + std::to_string(i), 1000 + i);
  addMeeting("failed", 2000, "failed");
  file("m0", a);
  file("m1", a);
  file("m2", c);
  file("m3", c);
  file("m4", c);
  model.catalog().refreshCounts();
  EXPECT_EQ(model.catalog().folderCounts(), (LibraryCatalog::Counts{{a, 5}, {b, 3}, {c, 3}}));
  EXPECT_EQ(model.catalog().unfiledCount(), 1);
  EXPECT_EQ(model.catalog().allCount(), 6) << "finished meetings only";

  // The tree as the model sees it after edits the core accepted.
  EXPECT_TRUE(model.catalog().renameFolder({.id = b, .name = {}, .parentID = a}, QStringLiteral(" Team ")).ok);
  model.moveFolder({.id = c, .name = {}, .parentID = b}, std::nullopt);
  EXPECT_EQ(model.catalog().allFolders(), (QList<Folder>{{a, QStringLiteral("A"), std::nullopt},
                                                         {c, QStringLiteral("C"), std::nullopt},
                                                         {b, QStringLiteral("Team"), a}}));
  EXPECT_EQ(model.catalog().folderCounts(), (LibraryCatalog::Counts{{a, 2}, {c, 3}}));
  EXPECT_EQ(model.list().meetings().size(), 6) << "the move refreshed the meeting list";

  model.list().setFilter(LibraryFilter::folder(c));
  model.refreshMeetings();
  EXPECT_EQ(model.list().meetings().size(), 3);
  model.deleteFolder({.id = c, .name = {}, .parentID = {}});
  EXPECT_EQ(model.list().filter(), LibraryFilter::all());
  EXPECT_EQ(model.catalog().unfiledCount(), 4);
  EXPECT_EQ(model.catalog().allFolders().size(), 2);
}

TEST_F(LibraryModelOnRealCore, BookmarkFoldersCountOnlyWhatTheyHoldDirectly) {
  LibraryModel model;
  addMeeting("m1", 1000);
  ASSERT_TRUE(model.catalog().createBookmarkFolder(QStringLiteral("P"), std::nullopt).ok);
  const int64_t p = model.catalog().allBookmarkFolders().first().id;
  ASSERT_TRUE(model.catalog().createBookmarkFolder(QStringLiteral("Q"), p).ok);
  const int64_t q = model.catalog().allBookmarkFolders().last().id;
  for (int64_t folder : {p, q, q, int64_t{0}}) {
    ASSERT_TRUE(takeResult(ffi::library_add_bookmark("m1", -1, 0, -1, -1, "", "quote", folder)).ok);
  }
  model.catalog().refreshCounts();
  EXPECT_EQ(model.catalog().bookmarkFolderCounts(), (LibraryCatalog::Counts{{p, 1}, {q, 2}}));
  EXPECT_EQ(model.catalog().unfiledBookmarksCount(), 1);
  EXPECT_EQ(model.catalog().allBookmarksCount(), 4);

  model.catalog().setLastBookmarkFolderID(q);
  model.list().setFilter(LibraryFilter::bookmarkFolder(q));
  model.deleteBookmarkFolder({.id = q, .name = {}, .parentID = p});
  EXPECT_EQ(model.list().filter(), LibraryFilter::allBookmarks());
  EXPECT_FALSE(model.catalog().lastBookmarkFolderID());
  EXPECT_EQ(model.list().bookmarks().size(), 4) << "the bookmarks of a deleted folder are unfiled, not lost";
  EXPECT_EQ(model.catalog().unfiledBookmarksCount(), 3);
}

TEST_F(LibraryModelOnRealCore, AMeetingAwaitingItsDeletionLeavesEveryCountUntilUndo) {
  LibraryModel model;
  const int64_t folder = createFolder(model, QStringLiteral("Board"), std::nullopt);
  const int64_t sub = createFolder(model, QStringLiteral("Q1"), folder);
  ASSERT_TRUE(model.catalog().createBookmarkFolder(QStringLiteral("Quotes"), std::nullopt).ok);
  const int64_t quotes = model.catalog().allBookmarkFolders().first().id;
  addMeeting("kept", 1000);
  addMeeting("gone", 2000);
  addMeeting("draft", 3000, "recording");
  file("kept", folder);
  file("gone", sub);
  execute("INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES "
          "('kept', 0, 10, 'Ann', 'a'), ('gone', 0, 10, 'Ann', 'b'), ('gone', 10, 20, 'Bob', 'c'), "
          "('gone', 20, 30, 'Bob', 'd'), ('gone', 30, 40, NULL, 'e')");
  for (const char* id : {"kept", "gone"}) ASSERT_TRUE(takeResult(ffi::library_add_tag(id, "budget")).ok);
  ASSERT_TRUE(takeResult(ffi::library_add_tag("gone", "hiring")).ok);
  for (int64_t bookmarkFolder : {quotes, quotes, int64_t{0}}) {
    ASSERT_TRUE(takeResult(ffi::library_add_bookmark("gone", -1, 0, -1, -1, "", "q", bookmarkFolder)).ok);
  }
  ASSERT_TRUE(takeResult(ffi::library_add_bookmark("draft", -1, 0, -1, -1, "", "q", quotes)).ok);
  model.catalog().refreshAllTags();
  model.catalog().refreshCounts();
  const auto tagID = [&](const char* name) {
    const QList<Tag> tags = model.catalog().allTags();
    const auto found = std::ranges::find(tags, QString::fromUtf8(name), &Tag::name);
    return found == tags.end() ? int64_t{-1} : found->id;
  };
  const int64_t budget = tagID("budget");
  const int64_t hiring = tagID("hiring");
  const auto counts = [&] {
    return std::tuple(model.catalog().folderCounts(), model.catalog().unfiledCount(), model.catalog().allCount(), model.catalog().tagCounts(),
                      model.catalog().speakers(), model.catalog().bookmarkFolderCounts(), model.catalog().unfiledBookmarksCount(),
                      model.catalog().allBookmarksCount());
  };
  const auto whole = counts();
  EXPECT_EQ(whole, std::tuple(LibraryCatalog::Counts{{folder, 2}, {sub, 1}}, int64_t{0}, int64_t{2},
                              LibraryCatalog::Counts{{budget, 2}, {hiring, 1}},
                              QList<SpeakerCount>{{QStringLiteral("Ann"), 2}, {QStringLiteral("Bob"), 1}},
                              LibraryCatalog::Counts{{quotes, 3}}, int64_t{1}, int64_t{4}));

  PendingRemoval removal(model);
  removal.removeMeeting(*fetchMeeting(QStringLiteral("gone")));
  EXPECT_EQ(counts(), std::tuple(LibraryCatalog::Counts{{folder, 1}}, int64_t{0}, int64_t{1},
                                 LibraryCatalog::Counts{{budget, 1}},
                                 QList<SpeakerCount>{{QStringLiteral("Ann"), 1}}, LibraryCatalog::Counts{{quotes, 1}},
                                 int64_t{0}, int64_t{1}));
  model.refreshMeetings();
  EXPECT_EQ(model.catalog().allCount(), 1) << "a later refresh still leaves it out";

  removal.undo();
  EXPECT_EQ(counts(), whole);

  removal.removeMeeting(*fetchMeeting(QStringLiteral("draft")));
  EXPECT_EQ(model.catalog().allCount(), 2) << "an unfinished meeting was never in the meeting counts";
  EXPECT_EQ(model.catalog().bookmarkFolderCounts(), (LibraryCatalog::Counts{{quotes, 2}}));
  removal.commit();
  EXPECT_EQ(model.catalog().bookmarkFolderCounts(), (LibraryCatalog::Counts{{quotes, 2}})) << "the deletion took the bookmark";

  addMeeting("broken", 4000, "failed");
  model.refreshMeetings();
  ASSERT_EQ(model.list().failedCount(), 1);
  removal.removeMeeting(*fetchMeeting(QStringLiteral("broken")));
  EXPECT_EQ(model.list().failedCount(), 0);
  removal.undo();
  EXPECT_EQ(model.list().failedCount(), 1);
}

// While a folder's deletion can be undone, the counts are already those of the library after it: what the
// folder and its subfolders held is unfiled.
TEST_F(LibraryModelOnRealCore, AFolderAwaitingItsDeletionCountsItsItemsAsUnfiled) {
  LibraryModel model;
  const int64_t kept = createFolder(model, QStringLiteral("Kept"), std::nullopt);
  const int64_t board = createFolder(model, QStringLiteral("Board"), kept);
  const int64_t q1 = createFolder(model, QStringLiteral("Q1"), board);
  ASSERT_TRUE(model.catalog().createBookmarkFolder(QStringLiteral("Quotes"), std::nullopt).ok);
  const int64_t quotes = model.catalog().allBookmarkFolders().first().id;
  for (const char* id : {"a", "b", "c", "d"}) addMeeting(id, 1000);
  file("a", kept);
  file("b", board);
  file("c", q1);
  for (int64_t bookmarkFolder : {quotes, quotes, int64_t{0}}) {
    ASSERT_TRUE(takeResult(ffi::library_add_bookmark("a", -1, 0, -1, -1, "", "q", bookmarkFolder)).ok);
  }
  model.catalog().refreshCounts();
  const auto counts = [&] {
    const LibraryCatalog& catalog = model.catalog();
    return std::tuple(catalog.folderCounts(), catalog.unfiledCount(), catalog.allCount(),
                      catalog.bookmarkFolderCounts(), catalog.unfiledBookmarksCount(), catalog.allBookmarksCount());
  };
  const auto whole = counts();

  PendingRemoval removal(model);
  removal.removeFolder({.id = board, .name = QStringLiteral("Board"), .parentID = kept});
  const auto awaiting = counts();
  EXPECT_EQ(awaiting, std::tuple(LibraryCatalog::Counts{{kept, 1}}, int64_t{3}, int64_t{4},
                                 LibraryCatalog::Counts{{quotes, 2}}, int64_t{1}, int64_t{3}));
  removal.undo();
  EXPECT_EQ(counts(), whole);

  removal.removeFolder({.id = board, .name = QStringLiteral("Board"), .parentID = kept});
  removal.removeBookmarkFolder({.id = quotes, .name = QStringLiteral("Quotes"), .parentID = {}});
  EXPECT_EQ(counts(), std::tuple(LibraryCatalog::Counts{{kept, 1}}, int64_t{3}, int64_t{4}, LibraryCatalog::Counts{},
                                 int64_t{3}, int64_t{3}));
  const auto beforeCommit = counts();
  removal.commit();
  model.catalog().refreshAllFolders();
  model.catalog().refreshCounts();
  EXPECT_EQ(counts(), beforeCommit) << "the counts shown during the undo are those after the deletion";
}

TEST_F(LibraryModelOnRealCore, RefusedFolderEditsChangeNothing) {
  LibraryModel model;
  const int64_t a = createFolder(model, QStringLiteral("A"), std::nullopt);
  const int64_t b = createFolder(model, QStringLiteral("B"), a);
  const auto folders = model.catalog().allFolders();
  model.moveFolder({.id = a, .name = {}, .parentID = {}}, b);
  EXPECT_EQ(model.catalog().allFolders(), folders);
  EXPECT_FALSE(model.catalog().createFolder(QStringLiteral("orphan"), 999).ok);
}

TEST_F(LibraryModelOnRealCore, SelectingAMeetingLoadsEverythingTheDetailShows) {
  addMeeting("m1", 1000);
  addMeeting("m2", 2000);
  execute("INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES "
          "('m1', 0, 900, 'Speaker 1', 'hello'), ('m1', 900, 2000, NULL, 'there'), ('m2', 0, 10, 'X', 'other')");
  execute("INSERT INTO action_points (meeting_id, text) VALUES ('m1', 'send the notes')");
  ASSERT_TRUE(takeResult(ffi::library_add_tag("m1", "budget")).ok);
  ASSERT_TRUE(takeResult(ffi::library_add_bookmark("m1", -1, 900, -1, -1, "", "there", 0)).ok);
  LibraryModel model;
  model.selectMeeting(QStringLiteral("m2"));
  model.selectMeeting(QStringLiteral("m1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model.selected().isLoadingSegments(); }, 10000));
  ASSERT_EQ(model.selected().segments().size(), 2);
  EXPECT_EQ(model.selected().segments()[0].speaker, QStringLiteral("Speaker 1"));
  EXPECT_EQ(model.selected().segments()[1].speaker, QString()) << "no speaker reads as empty";
  EXPECT_EQ(model.selected().segments()[1].text, QStringLiteral("there"));
  ASSERT_EQ(model.selected().selectedMeetingTags().size(), 1);
  EXPECT_EQ(model.selected().selectedMeetingTags()[0].name, QStringLiteral("budget"));
  EXPECT_EQ(model.selected().selectedMeetingSummary(), QStringLiteral("summary of m1"));
  EXPECT_EQ(model.selected().selectedMeetingSummarySource(), QStringLiteral("local"));
  ASSERT_EQ(model.selected().selectedMeetingActionPoints().size(), 1);
  EXPECT_EQ(model.selected().selectedMeetingActionPoints()[0].text, QStringLiteral("send the notes"));
  EXPECT_EQ(model.selected().selectedMeetingActionPoints()[0].assignee, QString());
  ASSERT_EQ(model.selected().selectedMeetingBookmarks().size(), 1);
  EXPECT_FALSE(model.selected().selectedMeetingBookmarks()[0].segmentID);
  EXPECT_FALSE(model.selected().selectedMeetingBookmarks()[0].folderID);
  EXPECT_EQ(model.selected().selectedMeetingBookmarks()[0].meetingTitle, QStringLiteral("Meeting m1"));
  EXPECT_TRUE(model.selected().speakerSuggestions().isEmpty());
  EXPECT_TRUE(model.selected().videoParticipants().isEmpty());

  const auto meeting = fetchMeeting(QStringLiteral("m1"));
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->endedAt, QDateTime::fromSecsSinceEpoch(1060, Qt::UTC));
  EXPECT_EQ(meeting->durationSecs, 60);
  EXPECT_EQ(meeting->displayTitle(), QStringLiteral("Meeting m1"));
}

// A library written by another program may hold text that is not UTF-8: the list and the detail read it
// with U+FFFD in its place.
TEST_F(LibraryModelOnRealCore, TextThatIsNotUtf8ReadsWithReplacementCharacters) {
  const std::string illFormed = "CAST(X'4261642099FE207469746C65' AS TEXT)";  // "Bad \x99\xfe title"
  const QString replaced = QStringLiteral("Bad \uFFFD\uFFFD title");
  addMeeting("m1", 1000);
  execute("UPDATE meetings SET title = " + illFormed + " WHERE id = 'm1'");
  execute("INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES ('m1', 0, 900, " + illFormed +
          ", " + illFormed + ")");
  execute("INSERT INTO action_points (meeting_id, text, assignee) VALUES ('m1', " + illFormed + ", " + illFormed + ")");
  LibraryModel model;
  model.refreshMeetings();
  ASSERT_EQ(model.list().meetings().size(), 1);
  EXPECT_EQ(model.list().meetings()[0].title, replaced);

  model.selectMeeting(QStringLiteral("m1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model.selected().isLoadingSegments(); }, 10000));
  ASSERT_EQ(model.selected().segments().size(), 1);
  EXPECT_EQ(model.selected().segments()[0].speaker, replaced);
  EXPECT_EQ(model.selected().segments()[0].text, replaced);
  ASSERT_EQ(model.selected().selectedMeetingActionPoints().size(), 1);
  EXPECT_EQ(model.selected().selectedMeetingActionPoints()[0].text, replaced);
  EXPECT_EQ(model.selected().selectedMeetingActionPoints()[0].assignee, replaced);
}

TEST_F(LibraryModelOnRealCore, AMeetingReadsItsPlaybackTrackAndFileSizesFromTheCore) {
  QTemporaryDir media;
  ASSERT_TRUE(media.isValid());
  // The copies live in the cache folder of the test's main, not in the library.
  const QDir cache(QDir(qEnvironmentVariable("XDG_CACHE_HOME")).filePath(QStringLiteral("Minutari")));
  const auto file = [](const QString& path, qsizetype bytes) {
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
    out.write(QByteArray(bytes, 'x'));
    return path;
  };
  ASSERT_TRUE(QDir().mkpath(cache.path()));
  const QString mic = file(media.filePath(QStringLiteral("m.mic.opus")), 3);
  const QString cleanMic = file(media.filePath(QStringLiteral("m.mic.clean.opus")), 5);
  const QString sys = file(media.filePath(QStringLiteral("m.sys.opus")), 7);
  const QString window = file(media.filePath(QStringLiteral("m.window.mp4")), 11);
  file(cache.filePath(QStringLiteral("m.mic.wav")), 13);
  file(cache.filePath(QStringLiteral("m.sys.peaks")), 17);
  execute("INSERT INTO meetings (id, started_at, ended_at, app_bundle_id, app_name, title, mic_path, sys_path, status, "
          "summary, summary_source, error, window_path) VALUES ('m1', 1000, 1090, 'us.zoom.xos', 'Zoom', 'Planning', '" +
          mic.toStdString() + "', '" + sys.toStdString() + "', 'failed', 'notes', 'local', 'disk full', '" +
          window.toStdString() + "')");
  const Meeting expected{.id = QStringLiteral("m1"),
                         .startedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC),
                         .endedAt = QDateTime::fromSecsSinceEpoch(1090, Qt::UTC),
                         .durationSecs = 90,
                         .appName = QStringLiteral("Zoom"),
                         .appBundleID = QStringLiteral("us.zoom.xos"),
                         .title = QStringLiteral("Planning"),
                         .micPath = mic,
                         .playbackMicPath = cleanMic,
                         .sysPath = sys,
                         .status = QStringLiteral("failed"),
                         .error = QStringLiteral("disk full"),
                         .windowPath = window,
                         .audioBytes = 3 + 5 + 7,
                         .videoBytes = 11,
                         .cacheBytes = 13 + 17};
  EXPECT_EQ(fetchMeeting(QStringLiteral("m1")), expected);
}

// The text with each mark between brackets.
std::string bracketed(const QString& text, const TextMarks& marks) {
  QString shown;
  int64_t at = 0;
  for (const auto& [start, end] : marks) {
    shown += text.mid(at, start - at) + u'[' + text.mid(start, end - start) + u']';
    at = end;
  }
  return (shown + text.mid(at)).toStdString();
}

// The transcript marks what the core's full-text search found and nothing else, for queries of every kind:
// each segment's marks are those of the index's own snippet (which holds the whole of a short segment), a
// found segment has at least one, one not found has none, and the count of matches is the count of marks.
TEST_F(LibraryModelOnRealCore, TheTranscriptMarksAndCountsExactlyWhatTheSearchFound) {
  addMeeting("m1", 1000);
  const char* spoken[] = {"party", "art", "Art''s start, apart from the ART", "p\u00b7art\u00b7y", "follow-up art_work",
                          "Caf\u00e9 art and a cafe\u0301", "\u00c5ngstr\u00f6m partial", "nothing here",
                          "an art party", "the party for art", "Spare parts and the party budget",
                          "budget one two three party budget", "the budget for the art fair"};
  for (int i = 0; i < std::ssize(spoken); ++i) {
    execute("INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES ('m1', " +
            std::to_string(i * 1000) + ", " + std::to_string(i * 1000 + 900) + ", NULL, '" + spoken[i] + "')");
  }
  LibraryModel model;
  const QList<Segment> segments = fetchSegments(QStringLiteral("m1"));
  ASSERT_EQ(segments.size(), std::ssize(spoken));
  for (const QString& query :
       {QStringLiteral("art"), QStringLiteral("ART"), QStringLiteral("par*"), QStringLiteral("art*"),
        QStringLiteral("cafe"), QStringLiteral("angstrom"), QStringLiteral("up"), QStringLiteral("work"),
        QStringLiteral("art party"), QStringLiteral("art NOT party"), QStringLiteral("party NOT art"),
        QStringLiteral("art OR party"), QStringLiteral("\"the party\""), QStringLiteral("\"the budget\""),
        QStringLiteral("NEAR(party budget, 0)"), QStringLiteral("(party AND fair) OR spare"),
        QStringLiteral("follow-up")}) {
    SCOPED_TRACE(query.toStdString());
    model.search().setSearchQuery(query);
    model.search().runSearch();
    QHash<int64_t, QList<SearchHighlight::Range>> found;
    for (const SearchResultGroup& group : model.search().searchGroups()) {
      for (const SearchHit& hit : group.snippets) {
        const SearchHighlight::Highlighted snippet = SearchHighlight::snippet(hit.snippet);
        ASSERT_EQ(snippet.text, hit.text) << "the snippet holds the whole segment";
        found.insert(hit.id, snippet.ranges);
      }
    }
    ASSERT_FALSE(found.isEmpty());
    const TranscriptBuild plan =
        planTranscript(segments, model.search().transcriptMarks(QStringLiteral("m1"), segments), false, {});
    qsizetype foundCount = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
      const int from = plan.segmentOffsets[i].textOffset;
      QList<SearchHighlight::Range> marked;
      for (const TextRange& match : plan.matchRanges) {
        if (match.start >= from && match.start < from + segments[i].text.size())
          marked.append({match.start - from, match.length});
      }
      EXPECT_EQ(marked, found.value(segments[i].id)) << segments[i].text.toStdString();
      EXPECT_EQ(marked.isEmpty(), !found.contains(segments[i].id)) << segments[i].text.toStdString();
      foundCount += found.value(segments[i].id).size();
    }
    EXPECT_EQ(plan.matchRanges.size(), foundCount);
  }
}

// A meeting listed for its title has marks where the meeting search found the query in it, by the same
// substring test and folding, and one listed for its summary has the query in it where that test finds it.
TEST_F(LibraryModelOnRealCore, TitleAndSummaryMarksAreWhereTheMeetingSearchFoundTheQuery) {
  const std::pair<const char*, const char*> meetings[] = {
      {"Spare Parts \u2014 Tractor Gearbox Order", "Order the parts"},
      {"Meeting about meetings", "An art party"},
      {"CAF\u00c9 art", "Nothing to see"},
  };
  for (int i = 0; i < std::ssize(meetings); ++i) {
    execute("INSERT INTO meetings (id, started_at, ended_at, title, mic_path, sys_path, status, summary, "
            "summary_source) VALUES ('t" + std::to_string(i) + "', " + std::to_string(100 + i) + ", 200, '" +
            meetings[i].first + "', '/m.mic', '/m.sys', 'done', '" + meetings[i].second + "', 'local')");
  }
  LibraryModel model;
  const std::pair<QString, std::map<std::string, std::string>> cases[] = {
      {QStringLiteral("art"), {{"t0", "Spare P[art]s \u2014 Tractor Gearbox Order"}, {"t1", ""}, {"t2", "CAF\u00c9 [art]"}}},
      {QStringLiteral("part"), {{"t0", "Spare [Part]s \u2014 Tractor Gearbox Order"}, {"t1", ""}}},
      {QStringLiteral(" MEET "), {{"t1", "[Meet]ing about [meet]ings"}}},
      {QStringLiteral("cafe"), {{"t2", "[CAF\u00c9] art"}}},
      {QStringLiteral("order"), {{"t0", "Spare Parts \u2014 Tractor Gearbox [Order]"}}},
  };
  for (const auto& [query, titles] : cases) {
    SCOPED_TRACE(query.toStdString());
    model.search().setSearchQuery(query);
    model.search().runSearch();
    std::map<std::string, std::string> marked;
    for (const SearchResultGroup& group : model.search().searchGroups()) {
      EXPECT_EQ(group.matchedTitle, !group.titleMarks.isEmpty()) << group.meeting.title.toStdString();
      const QString summary = QString::fromUtf8(meetings[group.meeting.id.mid(1).toInt()].second);
      EXPECT_EQ(group.matchedSummary, !meetingSearchMarks(query, summary).isEmpty()) << summary.toStdString();
      marked[group.meeting.id.toStdString()] = group.matchedTitle ? bracketed(group.meeting.title, group.titleMarks) : "";
    }
    EXPECT_EQ(marked, titles);
  }
}

}  // namespace
}  // namespace minutari::app
