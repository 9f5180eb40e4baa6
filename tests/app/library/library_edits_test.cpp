// The library's edits of bookmarks, tags, speaker colours, suggestions, summaries and action points: the
// core call each makes, what it reloads afterwards, and the log line of each refusal.
#include "tests/app/library/LibraryModelFixture.h"
#include "tests/app/testing/LoggedMessages.h"

#include <QThread>

namespace minutari::app {
namespace {

using test::doneMeeting;
using test::settleBackgroundReads;

Bookmark bookmark(int64_t id, const char* meetingID, std::optional<int64_t> segmentID, int64_t startMs) {
  Bookmark result;
  result.id = id;
  result.meetingID = QString::fromUtf8(meetingID);
  result.segmentID = segmentID;
  result.startMs = startMs;
  return result;
}

SpeakerSuggestion speakerSuggestion(int64_t id, const char* meetingID) {
  SpeakerSuggestion result;
  result.id = id;
  result.meetingID = QString::fromUtf8(meetingID);
  return result;
}

CategorySuggestion categorySuggestion(int64_t id, const char* meetingID, const char* kind) {
  CategorySuggestion result;
  result.id = id;
  result.meetingID = QString::fromUtf8(meetingID);
  result.kind = QString::fromUtf8(kind);
  return result;
}

// The core calls made since the test began, by name, without the reads of the counts.
class Edits : public test::LibraryModelTest {
 protected:
  void SetUp() override {
    test::scriptMeetingDetails(core_);
    core_.addMeeting(doneMeeting("m1"));
  }

  std::vector<std::string> callsSince(std::size_t start, std::initializer_list<const char*> watched) const {
    std::vector<std::string> names;
    const auto calls = core_.calls();
    for (auto call = calls.begin() + static_cast<std::ptrdiff_t>(start); call != calls.end(); ++call) {
      if (std::ranges::find(watched, call->function) != watched.end()) names.push_back(call->function);
    }
    return names;
  }
  void select(const char* id) {
    model_->selectMeeting(QString::fromUtf8(id));
    settleBackgroundReads();
  }
};

TEST_F(Edits, RefusedEditsLogTheirLineAndChangeNothing) {
  auto& h = core_.handlers();
  const auto refuse = [](auto&&...) { return CoreResult{"locked", false}; };
  h.library_move_bookmark = refuse;
  h.library_delete_bookmark = refuse;
  h.library_update_bookmark_note = refuse;
  h.library_add_tag = refuse;
  h.library_set_speaker_color = refuse;
  h.library_clear_speaker_color = refuse;
  h.library_accept_speaker_suggestion = refuse;
  h.library_dismiss_speaker_suggestion = refuse;
  h.library_accept_category_suggestion = refuse;
  h.library_dismiss_category_suggestion = refuse;
  h.library_action_point_set_done = refuse;
  h.library_action_point_set_reminder = refuse;
  h.library_list_speaker_colors = [] { return std::vector<SpeakerColorFfi>{{"Ann", "#3B82F6"}}; };
  select("m1");
  model_->catalog().refreshSpeakerColors();
  const auto before = core_.calls().size();
  const ActionPoint point = model_->selected().selectedMeetingActionPoints().first();

  minutari::test::LoggedMessages logged;
  model_->moveBookmark(1, 4);
  model_->deleteBookmark(bookmark(1, "m1", 1, 0));
  model_->list().updateBookmarkNote(1, QStringLiteral("note"));
  EXPECT_FALSE(model_->addTag(QStringLiteral("urgent")));
  model_->catalog().setSpeakerColor(QStringLiteral("Bob"), QStringLiteral("#000000"));
  model_->catalog().clearSpeakerColor(QStringLiteral("Ann"));
  model_->selected().acceptSpeakerSuggestion(speakerSuggestion(1, "m1"));
  model_->selected().dismissSpeakerSuggestion(speakerSuggestion(1, "m1"));
  model_->acceptCategorySuggestion(categorySuggestion(1, "m1", "tag"));
  model_->selected().dismissCategorySuggestion(categorySuggestion(1, "m1", "tag"));
  model_->selected().toggleActionPointDone(point);
  model_->selected().attachReminderID(QStringLiteral("r1"), point);
  EXPECT_EQ(logged.texts(), (QStringList{
                                QStringLiteral("library_move_bookmark refused: locked"),
                                QStringLiteral("library_delete_bookmark refused: locked"),
                                QStringLiteral("library_update_bookmark_note refused: locked"),
                                QStringLiteral("library_add_tag refused: locked"),
                                QStringLiteral("library_set_speaker_color refused: locked"),
                                QStringLiteral("library_clear_speaker_color refused: locked"),
                                QStringLiteral("library_accept_speaker_suggestion refused: locked"),
                                QStringLiteral("library_dismiss_speaker_suggestion refused: locked"),
                                QStringLiteral("library_accept_category_suggestion refused: locked"),
                                QStringLiteral("library_dismiss_category_suggestion refused: locked"),
                                QStringLiteral("library_action_point_set_done refused: locked"),
                                QStringLiteral("library_action_point_set_reminder refused: locked"),
                            }));
  EXPECT_EQ(callsSince(before, {"library_folder_counts", "library_list_segments", "library_list_tags",
                                "library_list_speaker_suggestions", "library_list_category_suggestions",
                                "library_list_meetings", "library_list_bookmarks", "library_list_bookmarks_for_meeting"}),
            std::vector<std::string>{});
  EXPECT_EQ(model_->catalog().speakerColors(),
            (LibraryCatalog::SpeakerColors{{QStringLiteral("Ann"), QStringLiteral("#3B82F6")}}));
  EXPECT_EQ(model_->selected().selectedMeetingActionPoints().first(), point);
}

TEST_F(Edits, BookmarkListsFollowTheFilterAndMovesReloadOnlyUnderABookmarkFilter) {
  std::vector<std::pair<int64_t, int64_t>> listed;
  std::vector<std::pair<int64_t, int64_t>> moves;
  core_.handlers().library_list_bookmarks = [&](int64_t folder, int64_t sort) {
    listed.emplace_back(folder, sort);
    return std::vector<BookmarkFfi>{};
  };
  core_.handlers().library_move_bookmark = [&](int64_t id, int64_t folder) {
    moves.emplace_back(id, folder);
    return CoreResult{"", true};
  };
  struct Case {
    LibraryFilter filter;
    int64_t folder;
  };
  model_->list().setBookmarkSort(BookmarkSort::speaker);
  for (const auto& [filter, folder] : {Case{LibraryFilter::all(), -1}, Case{LibraryFilter::allBookmarks(), -1},
                                      Case{LibraryFilter::unfiledBookmarks(), -2}, Case{LibraryFilter::bookmarkFolder(7), 7}}) {
    listed.clear();
    model_->list().setFilter(filter);
    model_->list().refreshBookmarks();
    EXPECT_EQ(listed, (std::vector<std::pair<int64_t, int64_t>>{{folder, 2}}));
  }

  listed.clear();
  model_->list().setFilter(LibraryFilter::all());
  const auto counts = core_.callCount("library_folder_counts");
  model_->moveBookmark(3, 9);
  model_->moveBookmark(4, std::nullopt);
  EXPECT_EQ(moves, (std::vector<std::pair<int64_t, int64_t>>{{3, 9}, {4, 0}}));
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(core_.callCount("library_folder_counts"), counts + 2);
  model_->list().setFilter(LibraryFilter::bookmarkFolder(9));
  model_->moveBookmark(3, std::nullopt);
  EXPECT_EQ(listed, (std::vector<std::pair<int64_t, int64_t>>{{9, 2}}));
}

TEST_F(Edits, DeletingABookmarkTakesItOutOfTheListAtOnceAndNotesAreShownTrimmed) {
  core_.handlers().library_list_bookmarks = [](int64_t, int64_t) {
    return std::vector<BookmarkFfi>{{1, "m1", 1, 0, 0, 0, "", "a", "", 0, 0, ""},
                                    {2, "m1", 1, 0, 0, 0, "", "b", "", 0, 0, ""},
                                    {3, "m2", 0, 0, 0, 0, "", "c", "", 0, 0, ""}};
  };
  std::vector<std::string> notes;
  core_.handlers().library_delete_bookmark = [](int64_t) { return CoreResult{"", true}; };
  core_.handlers().library_update_bookmark_note = [&](int64_t, const std::string& note) {
    notes.push_back(note);
    return CoreResult{"", true};
  };
  model_->list().setFilter(LibraryFilter::allBookmarks());
  model_->list().refreshBookmarks();
  select("m1");
  const auto before = core_.calls().size();
  model_->deleteBookmark(bookmark(2, "m1", 1, 0));
  QList<int64_t> ids;
  for (const Bookmark& listed : model_->list().bookmarks()) ids.append(listed.id);
  EXPECT_EQ(ids, (QList<int64_t>{1, 3}));
  EXPECT_EQ(callsSince(before, {"library_list_bookmarks", "library_folder_counts", "library_list_bookmarks_for_meeting"}),
            (std::vector<std::string>{"library_folder_counts", "library_list_bookmarks_for_meeting"}));

  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const auto& [typed, shown] : {Case{"  call Ann back \n", "call Ann back"}, Case{" \n\t", ""}, Case{"plain", "plain"}}) {
    model_->list().updateBookmarkNote(3, QString::fromUtf8(typed));
    EXPECT_EQ(notes.back(), typed);
    EXPECT_EQ(model_->list().bookmarks().last().note, QString::fromUtf8(shown));
  }
  const QList<Bookmark> before2 = model_->list().bookmarks();
  model_->list().updateBookmarkNote(42, QStringLiteral("nobody listed"));
  EXPECT_EQ(model_->list().bookmarks(), before2);
}

TEST_F(Edits, OpeningABookmarkSelectsItsMeetingScrollsSeeksAndCachesAnUnlistedMeeting) {
  // The selection load reads meetings on the pool; only the bookmark's own look-up runs here.
  std::vector<std::string> fetchedHere;
  const auto fetch = core_.handlers().library_get_meeting;
  core_.handlers().library_get_meeting = [&, fetch](const std::string& id) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) fetchedHere.push_back(id);
    return fetch(id);
  };
  model_->refreshMeetings();
  settleBackgroundReads();
  fetchedHere.clear();

  model_->openBookmark(bookmark(1, "m1", 12, 5000));
  EXPECT_TRUE(fetchedHere.empty());
  EXPECT_EQ(model_->search().pendingScrollSegmentID(), 12);
  EXPECT_EQ(model_->selected().pendingSeekMs(), 5000);
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("m1"));

  model_->openBookmark(bookmark(2, "elsewhere", std::nullopt, 700));
  settleBackgroundReads();
  EXPECT_EQ(fetchedHere, std::vector<std::string>{"elsewhere"});
  EXPECT_EQ(model_->search().pendingScrollSegmentID(), std::nullopt);
  EXPECT_EQ(model_->selected().pendingSeekMs(), 700);
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("elsewhere"));
  ASSERT_TRUE(model_->meeting(QStringLiteral("elsewhere")));
  EXPECT_FALSE(std::ranges::any_of(model_->list().meetings(),
                                   [](const Meeting& listed) { return listed.id == QStringLiteral("elsewhere"); }));
  model_->openBookmark(bookmark(2, "elsewhere", std::nullopt, 700));
  settleBackgroundReads();
  EXPECT_EQ(fetchedHere, std::vector<std::string>{"elsewhere"}) << "a cached meeting is not fetched again";
}

TEST_F(Edits, TagsNeedASelectedMeetingAndReloadTheMeetingsAndTheLibrarysTags) {
  std::vector<std::pair<std::string, std::string>> added;
  core_.handlers().library_add_tag = [&](const std::string& meeting, const std::string& name) {
    added.emplace_back(meeting, name);
    return CoreResult{"", true};
  };
  EXPECT_FALSE(model_->addTag(QStringLiteral("urgent")));
  EXPECT_EQ(core_.callCount("library_add_tag"), 0U);
  select("m1");
  const auto before = core_.calls().size();
  EXPECT_TRUE(model_->addTag(QStringLiteral(" urgent ")));
  EXPECT_EQ(added, (std::vector<std::pair<std::string, std::string>>{{"m1", " urgent "}}));
  EXPECT_EQ(callsSince(before, {"library_list_tags_for_meeting", "library_list_tags"}),
            (std::vector<std::string>{"library_list_tags_for_meeting", "library_list_tags"}));
}

TEST_F(Edits, SpeakerColoursChangeOnlyTheirOwnEntry) {
  core_.handlers().library_set_speaker_color = [](const std::string&, const std::string&) { return CoreResult{"", true}; };
  core_.handlers().library_clear_speaker_color = [](const std::string&) { return CoreResult{"", true}; };
  model_->catalog().setSpeakerColor(QStringLiteral("Ann"), QStringLiteral("#3B82F6"));
  model_->catalog().setSpeakerColor(QStringLiteral("Bob"), QStringLiteral("#10B981"));
  model_->catalog().clearSpeakerColor(QStringLiteral("Ann"));
  model_->catalog().clearSpeakerColor(QStringLiteral("Nobody"));
  EXPECT_EQ(model_->catalog().speakerColors(),
            (LibraryCatalog::SpeakerColors{{QStringLiteral("Bob"), QStringLiteral("#10B981")}}));
  EXPECT_EQ(core_.callCount("library_list_speaker_colors"), 0U);
}

TEST_F(Edits, SuggestionsReloadExactlyWhatTheirAcceptanceChanged) {
  auto& h = core_.handlers();
  h.library_accept_speaker_suggestion = [](int64_t) { return CoreResult{"", true}; };
  h.library_dismiss_speaker_suggestion = h.library_accept_speaker_suggestion;
  h.library_accept_category_suggestion = h.library_accept_speaker_suggestion;
  h.library_dismiss_category_suggestion = h.library_accept_speaker_suggestion;
  select("m1");
  const std::initializer_list<const char*> reloads{"library_list_segments", "library_list_speaker_suggestions",
                                                   "library_list_tags_for_meeting", "library_list_tags",
                                                   "library_list_meetings", "library_folder_counts",
                                                   "library_list_category_suggestions"};
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::vector<std::string> reloaded;
  };
  const Case cases[] = {
      {"accept speaker",
       [&] { model_->selected().acceptSpeakerSuggestion(speakerSuggestion(1, "m1")); },
       {"library_list_segments", "library_list_speaker_suggestions"}},
      {"dismiss speaker",
       [&] { model_->selected().dismissSpeakerSuggestion(speakerSuggestion(1, "m1")); },
       {"library_list_speaker_suggestions"}},
      {"accept tag",
       [&] { model_->acceptCategorySuggestion(categorySuggestion(1, "m1", "tag")); },
       {"library_list_tags_for_meeting", "library_list_tags", "library_folder_counts",
        "library_list_category_suggestions"}},
      {"accept folder",
       [&] { model_->acceptCategorySuggestion(categorySuggestion(1, "m1", "folder")); },
       // The meeting list reloads the selected meeting's transcript and tags itself.
       {"library_list_meetings", "library_list_segments", "library_list_tags_for_meeting", "library_folder_counts",
        "library_folder_counts", "library_list_category_suggestions"}},
      {"dismiss category",
       [&] { model_->selected().dismissCategorySuggestion(categorySuggestion(1, "m1", "tag")); },
       {"library_list_category_suggestions"}},
      {"another meeting's suggestion reloads no suggestions",
       [&] { model_->selected().dismissCategorySuggestion(categorySuggestion(1, "m2", "tag")); },
       {}},
  };
  for (const auto& [name, edit, reloaded] : cases) {
    const auto before = core_.calls().size();
    edit();
    EXPECT_EQ(callsSince(before, reloads), reloaded) << name;
  }
}

TEST_F(Edits, AcceptAllGoesOnPastAFailureAndReloadsOnceAtTheEnd) {
  auto& h = core_.handlers();
  std::vector<int64_t> accepted;
  h.library_list_speaker_suggestions = [](const std::string& id) {
    return std::vector<SpeakerSuggestionFfi>{{1, id, "S1", "Ann", 0.9F, ""}, {2, id, "S2", "Bob", 0.9F, ""}, {3, id, "S3", "Cy", 0.9F, ""}};
  };
  h.library_list_category_suggestions = [](const std::string& id) {
    return std::vector<CategorySuggestionFfi>{{4, id, "folder", 1, "Work", 0.5F}, {5, id, "tag", 2, "urgent", 0.5F}, {6, id, "tag", 3, "q3", 0.5F}};
  };
  const auto accept = [&](int64_t id) {
    accepted.push_back(id);
    return id == 2 || id == 6 ? CoreResult{"gone", false} : CoreResult{"", true};
  };
  h.library_accept_speaker_suggestion = accept;
  h.library_accept_category_suggestion = accept;
  select("m1");

  minutari::test::LoggedMessages logged;
  auto before = core_.calls().size();
  model_->selected().acceptAllSpeakerSuggestions();
  EXPECT_EQ(callsSince(before, {"library_list_segments", "library_list_speaker_suggestions"}),
            (std::vector<std::string>{"library_list_segments", "library_list_speaker_suggestions"}));
  before = core_.calls().size();
  model_->acceptAllCategorySuggestions();
  EXPECT_EQ(callsSince(before, {"library_list_tags_for_meeting", "library_list_tags", "library_list_meetings",
                                "library_list_category_suggestions"})
                .front(),
            "library_list_tags_for_meeting");
  EXPECT_EQ(callsSince(before, {"library_list_tags", "library_list_meetings", "library_list_category_suggestions"}),
            (std::vector<std::string>{"library_list_tags", "library_list_meetings", "library_list_category_suggestions"}));
  EXPECT_EQ(accepted, (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(logged.texts(), (QStringList{QStringLiteral("library_accept_speaker_suggestion refused: gone"),
                                         QStringLiteral("library_accept_category_suggestion refused: gone")}));

  accepted.clear();
  h.library_list_speaker_suggestions = [](const std::string&) { return std::vector<SpeakerSuggestionFfi>{}; };
  model_->selected().refreshSpeakerSuggestions(QStringLiteral("m1"));
  model_->selected().acceptAllSpeakerSuggestions();
  EXPECT_TRUE(accepted.empty());
}

TEST_F(Edits, ARefusedResummaryIsPublishedAndAnAcceptedOneKeepsSummarizing) {
  std::string answer = "summaries are switched off";
  core_.handlers().library_summarize = [&](const std::string&) { return CoreResult{answer, answer.empty()}; };
  minutari::test::LoggedMessages logged;
  model_->selected().resummarize(QStringLiteral("m1"));
  EXPECT_FALSE(model_->selected().isSummarizing());
  EXPECT_EQ(model_->selected().lastSummaryError(), QStringLiteral("summaries are switched off"));
  EXPECT_EQ(logged.texts(), QStringList{QStringLiteral("library_summarize(m1) refused: summaries are switched off")});

  answer.clear();
  model_->selected().resummarize(QStringLiteral("m1"));
  EXPECT_TRUE(model_->selected().isSummarizing());
  EXPECT_EQ(model_->selected().lastSummaryError(), QString());
  select("m2");
  EXPECT_TRUE(model_->selected().isSummarizing());
}

TEST_F(Edits, ActionPointsChangeInPlaceOnlyWhileTheyAreListedAsHandedIn) {
  std::vector<std::pair<int64_t, bool>> stored;
  std::vector<std::string> reminders;
  core_.handlers().library_action_point_set_done = [&](int64_t id, bool done) {
    stored.emplace_back(id, done);
    return CoreResult{"", true};
  };
  core_.handlers().library_action_point_set_reminder = [&](int64_t, const std::string& reminder) {
    reminders.push_back(reminder);
    return CoreResult{"", true};
  };
  select("m1");
  const ActionPoint listed = model_->selected().selectedMeetingActionPoints().first();
  model_->selected().toggleActionPointDone(listed);
  EXPECT_TRUE(model_->selected().selectedMeetingActionPoints().first().done);
  // Handed in twice with the same stale value: the same state is stored twice.
  model_->selected().toggleActionPointDone(listed);
  EXPECT_EQ(stored, (std::vector<std::pair<int64_t, bool>>{{1, true}, {1, true}}));
  EXPECT_TRUE(model_->selected().selectedMeetingActionPoints().first().done);

  ActionPoint stale = model_->selected().selectedMeetingActionPoints().first();
  stale.text = QStringLiteral("an older text");
  model_->selected().toggleActionPointDone(stale);
  EXPECT_EQ(stored.back(), (std::pair<int64_t, bool>{1, false}));
  EXPECT_TRUE(model_->selected().selectedMeetingActionPoints().first().done);

  const ActionPoint current = model_->selected().selectedMeetingActionPoints().first();
  model_->selected().attachReminderID(QStringLiteral("task-7"), current);
  EXPECT_EQ(model_->selected().selectedMeetingActionPoints().first().reminderID, QStringLiteral("task-7"));
  model_->selected().attachReminderID(QString(), model_->selected().selectedMeetingActionPoints().first());
  EXPECT_EQ(model_->selected().selectedMeetingActionPoints().first().reminderID, QString());
  EXPECT_EQ(reminders, (std::vector<std::string>{"task-7", ""}));
}

}  // namespace
}  // namespace minutari::app
