#include "app/detail/CategorySuggestionsBanner.h"
#include "app/detail/NamesFromVideoSection.h"
#include "app/detail/SpeakerRenameSheet.h"
#include "app/detail/SpeakerSuggestionsPanel.h"
#include "app/detail/SummaryPanel.h"
#include "app/detail/TagsPanel.h"
#include "app/library/LibraryModel.h"
#include "app/library/RemindersExporter.h"
#include "app/recording/RecordingController.h"
#include "tests/app/screenshots/Screenshots.h"

#include <QLineEdit>

#include <QApplication>
#include <QThreadPool>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

constexpr int paneWidth = 620;

const char* const demoSummary =
    "## Overview\\nThe team agreed to move the **launch** to the second week of March and to review the "
    "budget again on Friday.\\n\\n## Decisions\\n- Launch moves to *March 10*\\n- Keep the beta open for "
    "`early-access` users\\n  - Invite the partners from the Q1 list\\n- Track risks in [the plan]"
    "(https://example.org/plan)\\n\\n### Open questions\\n- Who signs off the new pricing?";

// A finished meeting with a window video, a summary, action points, tags, suggestions and placeholder
// speakers whose names were read off the screen; or the same meeting before any summary was made.
void scriptDemoMeeting(fake::FakeCore& core, bool summarized) {
  MeetingFfi meeting;
  meeting.id = "demo";
  meeting.title = "Weekly planning";
  meeting.status = "done";
  meeting.started_at = 1765560000;
  meeting.ended_at = 1765562700;
  if (summarized) {
    meeting.summary = demoSummary;
    meeting.summary_source = "Local (Qwen 2.5 3B)";
  }
  meeting.window_path = "/home/user/.local/share/Minutari/video/demo.mp4";
  core.addMeeting(meeting);
  auto& h = core.handlers();
  h.library_list_action_points = [](const std::string& id) {
    return std::vector<ActionPointFfi>{{1, id, "Send the revised timeline to the partners", "Maria", false, ""},
                                       {2, id, "Book the review room for Friday", "", true, ""},
                                       {3, id, "Draft the pricing note for sign-off", "Jonas & Lea", false, "task-17"}};
  };
  h.library_list_tags_for_meeting = [](const std::string&) {
    return std::vector<TagFfi>{{1, "planning"}, {2, "Q1 launch"}, {3, "budget & pricing"}};
  };
  h.library_list_category_suggestions = [](const std::string& id) {
    return std::vector<CategorySuggestionFfi>{{1, id, "tag", 0, "roadmap", 0.8F},
                                              {2, id, "tag", 4, "partners", 0.6F},
                                              {3, id, "folder", 0, "Product planning", 0.7F}};
  };
  h.library_list_speaker_suggestions = [](const std::string& id) {
    return std::vector<SpeakerSuggestionFfi>{
        {1, id, "Speaker 1", "Maria Keller", 0.95F, "Detected on the meeting screen"},
        {2, id, "Speaker 2", "Jonas", 0.6F, "Speaker 2 said: \"Thanks Jonas, I'll take the pricing note then.\""}};
  };
  h.library_list_segments = [](const std::string& id) {
    return std::vector<SegmentFfi>{{1, id, 0, 4000, "Speaker 1", "Let's start with the launch."},
                                   {2, id, 4000, 9000, "Speaker 2", "The partners need the timeline."},
                                   {3, id, 9000, 12000, "Speaker 10", "Agreed."},
                                   {4, id, 12000, 15000, "Me", "I'll book the room."}};
  };
  h.library_meeting_participants = [](const std::string&) { return std::string("Maria Keller\nJonas Berg\nLea Novak"); };
  h.library_list_speakers = [] {
    return std::vector<SpeakerCountFfi>{{"Me", 12}, {"Maria Keller", 5}, {"Speaker 1", 4}, {"Speaker 2", 3},
                                        {"Jonas Berg", 2}, {"Marianne", 1}};
  };
}

// What every panel scene holds: the model with the demo meeting selected and its details loaded.
struct DetailServices {
  explicit DetailServices(fake::FakeCore& core, bool summarized = true) {
    scriptDemoMeeting(core, summarized);
    model.refreshMeetings();
    model.catalog().refreshCounts();
    model.selectMeeting(QStringLiteral("demo"));
    for (int round = 0; round < 3; ++round) {
      QThreadPool::globalInstance()->waitForDone();
      QApplication::processEvents();
    }
  }

  SummaryPanel* summaryPanel() {
    return new SummaryPanel(model.list(), model.search(), model.selected(), meetingLookup(model), recording,
                            reminders);
  }
  SpeakerSuggestionsPanel* speakerSuggestionsPanel() {
    return new SpeakerSuggestionsPanel(model.list(), model.search(), model.selected(), model.catalog(),
                                       meetingLookup(model), recording, new NamesFromVideoSection(model));
  }

  LibraryModel model;
  RecordingController recording;
  RemindersExporter reminders;
};

template <class Make>
Scene panelScene(fake::FakeCore& core, Make make, bool summarized = true) {
  struct Held {
    std::unique_ptr<DetailServices> services;
    std::unique_ptr<QWidget> page;
  };
  auto held = std::make_shared<Held>();
  held->services = std::make_unique<DetailServices>(core, summarized);
  held->page = std::make_unique<QWidget>();
  held->page->setFixedWidth(paneWidth);
  auto* column = new QVBoxLayout(held->page.get());
  column->setContentsMargins(16, 16, 16, 16);
  column->addWidget(make(*held->services));
  column->addStretch(1);
  return {held->page.get(), held};
}

}  // namespace

Scene detailPanelScene(fake::FakeCore& core, DetailPanelScene which) {
  switch (which) {
    case DetailPanelScene::summary:
      return panelScene(core, [](DetailServices& s) { return s.summaryPanel(); });
    case DetailPanelScene::summaryServerFailed:
      // The first summary of the meeting, from a local model server that answered 500, as the core keeps it.
      core.handlers().library_follow_up_failure = [](const std::string&, const std::string& operation) {
        return operation == "summary" ? std::string("Summary failed: Local server at http://127.0.0.1:8080/v1: HTTP 500 "
                                                    "Internal Server Error: model failed to load")
                                      : std::string();
      };
      return panelScene(core, [](DetailServices& s) { return s.summaryPanel(); }, false);
    case DetailPanelScene::summaryServerUnreachable:
      // Re-summarize with a local server address that leads nowhere: the core refuses the job at once.
      core.handlers().library_summarize = [](const std::string&) {
        return CoreResult{"Local server at http://localhost:12345/v1: GET http://localhost:12345/v1/models: Couldn't "
                          "connect to server — check the address in Settings",
                          false};
      };
      return panelScene(core, [](DetailServices& s) {
        s.model.selected().resummarize(QStringLiteral("demo"));
        return s.summaryPanel();
      });
    case DetailPanelScene::tags:
      return panelScene(core, [](DetailServices& s) { return new TagsPanel(s.model); });
    case DetailPanelScene::categorySuggestions:
      return panelScene(core, [](DetailServices& s) { return new CategorySuggestionsBanner(s.model, s.recording); });
    case DetailPanelScene::speakerSuggestions:
      return panelScene(core, [](DetailServices& s) { return s.speakerSuggestionsPanel(); });
    case DetailPanelScene::renameSheet:
    case DetailPanelScene::renameSheetTypedNames: {
      auto services = std::make_shared<DetailServices>(core);
      const bool typed = which == DetailPanelScene::renameSheetTypedNames;
      if (typed) {
        core.handlers().library_list_speakers = [] {
          return std::vector<SpeakerCountFfi>{{"Mar<b>ia</b>\nKeller", 3}, {"Mario " + std::string(300, 'x'), 2},
                                              {"\u0645\u0631\u064a\u0645 Mar", 1}};
        };
        services->model.catalog().refreshCounts();
      }
      const QString oldName = typed ? QStringLiteral("Speaker &amp; <i>2</i> ") + QString(400, QLatin1Char('y'))
                                    : QStringLiteral("Speaker 2");
      auto sheet = std::make_shared<SpeakerRenameSheet>(
          services->model, SpeakerRenameTarget{QUuid::createUuid(), QStringLiteral("demo"), oldName});
      sheet->setWindowModality(Qt::NonModal);
      // Typed so far: the offers show under the field.
      sheet->field()->setText(QStringLiteral("Mar"));
      return {sheet.get(), std::make_shared<std::pair<std::shared_ptr<DetailServices>, std::shared_ptr<SpeakerRenameSheet>>>(
                               services, sheet)};
    }
  }
  return {};
}

}  // namespace minutari::app
