#include "app/browser/BookmarksPane.h"
#include "app/browser/GrowingTextEdit.h"
#include "app/browser/LibraryContainer.h"
#include "app/browser/LibraryWindowController.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/RemovalQuestions.h"
#include "app/browser/TextSheet.h"
#include "app/library/TransferDialogs.h"
#include "app/recording/RecordingController.h"
#include "app/support/UserDefaults.h"
#include "tests/app/screenshots/Screenshots.h"
#include "tests/app/testing/ScriptedLibrary.h"
#include "tests/app/testing/SilentTransferDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThreadPool>

namespace minutari::app {

namespace {

// A few weeks of someone's meetings: filed in a small folder tree, tagged, with speakers and bookmarks.
void scriptDemoLibrary(fake::FakeCore& core, test::ScriptedLibrary& library) {
  library.addFolder(1, "Clients");
  library.addFolder(2, "Internal");
  library.addFolder(3, "Acme", 1);
  library.addFolder(4, "Globex", 1);
  library.addFolder(5, "Planning", 2);
  library.addFolder(6, "Q3 roadmap", 5);
  const struct {
    const char* id;
    const char* title;
    const char* app;
    int64_t folder;
    int64_t minutes;
    const char* status;
  } meetings[] = {
      {"m1", "Weekly sync", "Zoom", 2, 42, "done"},
      {"m2", "Acme kickoff: scope and budget", "Microsoft Teams", 3, 67, "done"},
      {"m3", "Design review", "Google Meet", 0, 31, "done"},
      {"m4", "Globex contract renewal", "Zoom", 4, 125, "done"},
      {"m5", "Hiring plan for the autumn", "Slack", 5, 23, "done"},
      {"m6", "", "Zoom", 0, 1, "done"},
      {"m7", "Q3 roadmap walkthrough", "Google Meet", 6, 58, "done"},
  };
  int64_t start = 1767225600;
  for (const auto& m : meetings) {
    MeetingFfi row;
    row.id = m.id;
    row.title = m.title;
    row.status = m.status;
    row.app_name = m.app;
    row.started_at = start;
    row.ended_at = start + m.minutes * 60 + 7;
    core.addMeeting(row);
    library.filed[m.id] = m.folder;
    start -= 86400 * 2 + 3600;
  }
  auto& h = core.handlers();
  h.library_list_tags = [] { return std::vector<TagFfi>{{1, "budget"}, {2, "customers"}, {3, "hiring"}}; };
  h.library_tag_counts = [] { return std::vector<TagCountFfi>{{1, 2}, {2, 3}, {3, 1}}; };
  h.library_list_speakers = [] {
    return std::vector<SpeakerCountFfi>{{"Ann Lee", 5}, {"Bob Marsh", 3}, {"Chioma Obi", 2}};
  };
  library.bookmarkFolders = {{1, "Decisions", 0}, {2, "Quotes", 0}, {3, "Customers", 2}};
  library.addBookmark({1, "m2", 11, 83500, -1, -1, "Ann Lee", "We agreed to ship the first milestone by the end of March.",
                       "Confirm the date with finance", 1, 0, "Acme kickoff: scope and budget"});
  library.addBookmark({2, "m4", 12, 4500000, -1, -1, "Bob Marsh",
                       "The renewal keeps last year's price if we sign before the fifteenth.", "", 0, 0,
                       "Globex contract renewal"});
  library.addBookmark({3, "m6", 13, 12000, -1, -1, "", "Let's keep the standup to ten minutes.", "", 2, 0, ""});
  h.library_bookmark_folder_counts = [] { return std::vector<FolderCountFfi>{{0, 1}, {1, 1}, {2, 1}}; };
  h.library_search_meetings = [kickoff = *core.meeting("m2")](const std::string&, int64_t) {
    return std::vector<MeetingSearchHitFfi>{{kickoff, true, true, "Ann Lee"}};
  };
  // The kickoff's title ends in the word searched for.
  h.library_search_text_marks = [](const std::string&, const std::string& searched) {
    const auto at = searched.rfind("budget");
    return at == std::string::npos ? std::vector<TextMarkFfi>{} : std::vector<TextMarkFfi>{{int64_t(at), int64_t(at + 6)}};
  };
  h.library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{
        {"m2", 21, 75000, 79000, "Ann Lee", "", "…the \x02" "budget\x03 for the first phase is forty thousand…"},
        {"m2", 22, 640000, 644000, "Bob Marsh", "", "…so the \x02" "budget\x03 review moves to Thursday…"},
        {"m4", 23, 3600000, 3604000, "", "", "…renewal within the \x02" "budget\x03 we set in January…"}};
  };
}

// Names as a user may type or paste them: markup, a line break and a tab, right-to-left script, emoji and
// combining marks, spaces around, and one of two thousand characters; filed, tagged and spoken in the sidebar.
void scriptTypedTexts(fake::FakeCore& core, test::ScriptedLibrary& library) {
  library.addFolder(7, "<b>x</b> &amp; co");
  library.addFolder(8, "Line one\nline two\tand a tab");
  const std::string longTitle = [] {
    std::string text;
    while (text.size() < 2000) text += "Quarterly planning and budget review ";
    return text.substr(0, 2000);
  }();
  const std::string titles[] = {"<b>x</b>", "&amp; Tom & Jerry", "Line one\nline two\tafter a tab",
                                "\u0627\u062c\u062a\u0645\u0627\u0639 \u0627\u0644\u0641\u0631\u064a\u0642",
                                "Cafe\u0301 \U0001F389 review", "   padded   ", longTitle};
  int64_t start = 1767400000;
  for (std::size_t index = 0; index < std::size(titles); ++index) {
    MeetingFfi row;
    row.id = "t" + std::to_string(index);
    row.title = titles[index];
    row.status = "done";
    row.app_name = "Zoom";
    row.started_at = start;
    row.ended_at = start + 1800;
    core.addMeeting(row);
    library.filed[row.id] = index % 2 == 0 ? 7 : 0;
    start += 3600;
  }
  auto& h = core.handlers();
  h.library_list_tags = [] { return std::vector<TagFfi>{{1, "<i>tag</i>"}, {2, "\u05e2\u05d1\u05e8\u05d9\u05ea"}}; };
  h.library_tag_counts = [] { return std::vector<TagCountFfi>{{1, 1}, {2, 1}}; };
  h.library_list_speakers = [] { return std::vector<SpeakerCountFfi>{{"<u>Ann</u> &amp;", 2}, {"Bo\u0301 \U0001F600", 1}}; };
}

struct LibraryStage {
  explicit LibraryStage(fake::FakeCore& core) : library(core) {}
  test::ScriptedLibrary library;
  QTemporaryDir home;
  std::unique_ptr<UserDefaults> defaults;
  test::SilentTransferDialogs dialogs;
  std::unique_ptr<RecordingController> recording;
  std::unique_ptr<LibraryWindowController> controller;
  std::unique_ptr<QMessageBox> question;
};

void settle() {
  for (int round = 0; round < 4; ++round) {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }
}

// Answers nothing, and keeps the question it was asked.
class QuestionCatcher : public test::SilentTransferDialogs {
 public:
  bool confirmRemoval(const QString& title, const QString& text, const QString& action) override {
    asked = {title, text, action};
    return false;
  }
  QStringList asked;
};

Scene deleteQuestionScene(const Meeting& meeting, const std::shared_ptr<LibraryStage>& stage) {
  QuestionCatcher catcher;
  confirmMeetingRemoval(catcher, meeting);
  stage->question = removalQuestion(nullptr, catcher.asked.at(0), catcher.asked.at(1), catcher.asked.at(2));
  stage->question->show();
  settle();
  return {stage->question.get(), stage};
}

Scene noteSheetScene(const std::shared_ptr<LibraryStage>& stage, const Bookmark& bookmark) {
  BookmarksPane* pane = stage->controller->container()->middle()->bookmarks();
  pane->startNote(bookmark);
  pane->noteSheet()->lines()->setPlainText(
      QStringLiteral("Confirm the date with finance.\nAsk Ann whether March still holds once the budget review "
                     "is done.\nSend the notes to Bob."));
  settle();
  return {pane->noteSheet(), stage};
}

}  // namespace

Scene libraryScene(fake::FakeCore& core, LibraryView view) {
  auto stage = std::make_shared<LibraryStage>(core);
  scriptDemoLibrary(core, stage->library);
  if (view == LibraryView::typedTexts) scriptTypedTexts(core, stage->library);
  stage->defaults = std::make_unique<UserDefaults>(QDir(stage->home.path()).filePath(QStringLiteral("defaults.ini")));
  if (view == LibraryView::folders) stage->defaults->setValue(QStringLiteral("sidebar.expandedFolders"), QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")});
  stage->recording = std::make_unique<RecordingController>();
  BrowserServices services;
  services.dialogs = &stage->dialogs;
  services.defaults = stage->defaults.get();
  services.chooseExportFile = [](const QString&, bool) { return std::nullopt; };
  services.reveal = [](const QString&, const RevealAnswer&) {};
  stage->controller = std::make_unique<LibraryWindowController>(services);
  stage->controller->attach(*stage->recording);
  stage->controller->showLibrary();
  settle();
  LibraryModel& model = stage->controller->model();
  QWidget* window = stage->controller->window();
  switch (view) {
    case LibraryView::meetings:
    case LibraryView::firstOpen:
      model.list().setSelectedMeetingIDs({QStringLiteral("m1")});
      break;
    case LibraryView::typedTexts:
      model.list().setSelectedMeetingIDs({QStringLiteral("t2")});
      break;
    case LibraryView::search:
      model.search().setSearchQuery(QStringLiteral("budget"));
      break;
    case LibraryView::searchEmpty:
      core.handlers().library_search_meetings = [](const std::string&, int64_t) {
        return std::vector<MeetingSearchHitFfi>{};
      };
      core.handlers().library_search = [](const std::string&, int64_t) { return std::vector<SearchHitFfi>{}; };
      model.list().setSelectedMeetingIDs({QStringLiteral("m1")});
      model.search().setSearchQuery(QStringLiteral("café roadmap"));
      break;
    case LibraryView::bookmarks:
    case LibraryView::noteSheet:
      model.list().setFilter(LibraryFilter::allBookmarks());
      break;
    case LibraryView::folders:
      model.list().setFilter(LibraryFilter::folder(5));
      break;
    case LibraryView::deleteQuestion:
      return deleteQuestionScene(*model.meeting(QStringLiteral("m2")), stage);
    case LibraryView::undoDelete:
      stage->controller->removal().removeMeeting(*model.meeting(QStringLiteral("m2")));
      break;
  }
  settle();
  // As it first opens, the window is placed and sized within the screen.
  if (view != LibraryView::firstOpen) window->resize(1280, 760);
  settle();
  if (view == LibraryView::noteSheet) return noteSheetScene(stage, model.list().bookmarks().first());
  return {window, stage};
}

}  // namespace minutari::app
