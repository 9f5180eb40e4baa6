#include "app/detail/DetailPanels.h"
#include "app/detail/LibraryDetailView.h"
#include "app/library/LibraryModel.h"
#include "app/library/RemindersExporter.h"
#include "app/recording/RecordingController.h"
#include "app/support/UserDefaults.h"
#include "tests/app/screenshots/Screenshots.h"
#include "tests/app/testing/ManualOutputClock.h"
#include "tests/app/testing/PlayerFixture.h"

#include <QTemporaryDir>

#include <cmath>

namespace minutari::app {

namespace {

// Everything the pane needs, kept alive while it is photographed.
struct DetailStage {
  explicit DetailStage(fake::FakeCore& core) : playback(core) {}
  test::ScriptedPlayback playback;
  test::ManualOutputClock clock;
  RecordingController recording;
  LibraryModel model;
  RemindersExporter reminders;
  QTemporaryDir settingsDir;
  UserDefaults defaults{settingsDir.filePath(QStringLiteral("defaults.ini"))};
  std::unique_ptr<LibraryDetailView> view;
};

std::vector<float> speechPeaks() {
  std::vector<float> peaks(MeetingAudioPlayer::waveformBuckets);
  for (size_t i = 0; i < peaks.size(); ++i) {
    peaks[i] = static_cast<float>(0.15 + 0.6 * std::abs(std::sin(static_cast<double>(i) * 0.11) * std::cos(i * 0.023)));
  }
  return peaks;
}

// Whether the pane's player has the meeting's tracks and their waveforms.
std::function<bool()> playerLoaded(LibraryDetailView& view) {
  return [&view] { return view.audio().isPlayable() && !view.audio().isLoadingWaveforms(); };
}

// A finished Zoom meeting of `seconds` whose tracks play speech-like peaks.
MeetingFfi spokenMeeting(test::ScriptedPlayback& playback, const char* id, const std::string& title, int seconds) {
  const Meeting tracks = playback.meeting(QString::fromUtf8(id), seconds, seconds);
  playback.setPeaks(tracks.micPath.shown(), speechPeaks());
  playback.setPeaks(tracks.sysPath.shown(), speechPeaks());
  MeetingFfi row;
  row.id = id;
  row.title = title;
  row.app_name = "Zoom";
  row.status = "done";
  row.started_at = 1765569420;
  row.ended_at = row.started_at + seconds;
  row.mic_path = tracks.micPath.toStdString();
  row.sys_path = tracks.sysPath.toStdString();
  return row;
}

void scriptDemoMeeting(fake::FakeCore& core, test::ScriptedPlayback& playback) {
  MeetingFfi row = spokenMeeting(playback, "demo", "Weekly planning", 754);
  row.summary = "## Overview\\nThe launch moves to **March**; the plan is reviewed again on Friday.\\n- Design needs one "
                "more week\\n- Budget for the extra week goes into the plan";
  row.summary_source = "Local (Qwen 2.5 3B)";
  core.addMeeting(row);
  auto& h = core.handlers();
  h.library_list_action_points = [](const std::string& id) {
    return std::vector<ActionPointFfi>{{1, id, "Update the plan and send it round", "Me", false, ""},
                                       {2, id, "Add the extra week's budget", "Speaker 1", false, ""}};
  };
  h.library_list_tags_for_meeting = [](const std::string&) { return std::vector<TagFfi>{{1, "planning"}, {2, "launch"}}; };
  static const auto segments = [](const std::string& id) {
    return std::vector<SegmentFfi>{
        {1, id, 2000, 9000, "Me", "Morning all, shall we start with the launch date?"},
        {2, id, 9500, 21000, "Speaker 1", "Yes. Design needs one more week, so I would move the launch to March."},
        {3, id, 21500, 30000, "Speaker 2", "Marketing can live with March if we review the plan again on Friday."},
        {4, id, 30500, 38000, "Me", "Then March it is. I will update the plan and send it round today."},
        {5, id, 38500, 47000, "Speaker 1", "Please add the budget for the extra week to the plan as well."},
        {6, id, 47500, 52000, "", "(laughter)"}};
  };
  h.library_list_segments = segments;
  // The search for "march" finds the word where it is spoken.
  h.library_search_marks = [](const std::string& id, const std::string&) {
    std::vector<SegmentMarkFfi> marks;
    for (const SegmentFfi& segment : segments(id)) {
      if (const auto at = segment.text.find("March"); at != std::string::npos)
        marks.push_back({segment.id, int64_t(at), int64_t(at + 5)});
    }
    return marks;
  };
  h.library_list_bookmarks_for_meeting = [](const std::string& id) {
    return std::vector<BookmarkFfi>{{1, id, 2, 9500, 44, 68, "Speaker 1", "move the launch to March", "", 0, 0, ""},
                                    {2, id, 4, 30500, 0, 17, "Me", "Then March it is.", "", 0, 0, ""}};
  };
  h.library_search_meetings = [&core](const std::string&, int64_t) {
    return std::vector<MeetingSearchHitFfi>{{*core.meeting("demo"), false, true, ""}};
  };
}

}  // namespace

Scene detailScene(fake::FakeCore& core, bool withMeeting) {
  auto stage = std::make_shared<DetailStage>(core);
  if (withMeeting) scriptDemoMeeting(core, stage->playback);
  stage->view = std::make_unique<LibraryDetailView>(stage->model, stage->recording,
                                                    LibraryDetailView::Services{stage->clock.factory(), &stage->defaults});
  installDetailPanels(*stage->view, stage->model, stage->recording, stage->reminders);
  stage->view->resize(720, 1100);
  if (withMeeting) {
    stage->model.refreshMeetings();
    stage->model.selectMeeting(QStringLiteral("demo"));
    stage->model.search().setSearchQuery(QStringLiteral("march"));
    stage->model.search().runSearch();
  }
  return {stage->view.get(), stage, false, withMeeting ? playerLoaded(*stage->view) : nullptr};
}

Scene emptyTranscriptScene(fake::FakeCore& core, EmptyTranscript why) {
  auto stage = std::make_shared<DetailStage>(core);
  std::string title = "Standup";
  if (why == EmptyTranscript::longTexts) title = "Quarterly planning " + std::string(9981, 'x');
  if (why == EmptyTranscript::shortTags)
    title = "Quarterly planning with the partners: the launch timeline, the pricing note and who signs off the budget";
  core.addMeeting(spokenMeeting(stage->playback, "quiet", title, 61));
  auto& h = core.handlers();
  if (why == EmptyTranscript::shortTags)
    h.library_list_tags_for_meeting = [](const std::string&) { return std::vector<TagFfi>{{1, "ops"}, {2, "qa"}}; };
  h.library_list_segments = [](const std::string&) { return std::vector<SegmentFfi>{}; };
  if (why == EmptyTranscript::longTexts) {
    h.library_list_category_suggestions = [](const std::string& id) {
      return std::vector<CategorySuggestionFfi>{{1, id, "folder", 0, std::string(300, 'F'), 0.9F}};
    };
    h.library_list_tags_for_meeting = [](const std::string&) { return std::vector<TagFfi>{{1, std::string(300, 'T')}}; };
    // The note under the captions, with a reason as long as the system's own.
    h.library_recovery_note = [](const std::string&) {
      return std::string("Window video ends early: it could not be written (write frame: File too large)");
    };
  }
  if (why == EmptyTranscript::failed) {
    h.transcribe_meeting = [](const std::string&) {
      return CoreResult{std::string("ensure model: ") + offlineModelError, false};
    };
  }
  if (why == EmptyTranscript::queued || why == EmptyTranscript::failed)
    stage->recording.processing().retryTranscription(QStringLiteral("quiet"));
  stage->view = std::make_unique<LibraryDetailView>(stage->model, stage->recording,
                                                    LibraryDetailView::Services{stage->clock.factory(), &stage->defaults});
  installDetailPanels(*stage->view, stage->model, stage->recording, stage->reminders);
  stage->view->resize(720, 760);
  stage->model.refreshMeetings();
  stage->model.selectMeeting(QStringLiteral("quiet"));
  return {stage->view.get(), stage, false, playerLoaded(*stage->view)};
}

}  // namespace minutari::app
