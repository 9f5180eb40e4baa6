// The meeting detail pane: placeholder and meeting, the player it loads and seeks, the header and title
// row, the panels' places, and the transcript panel's copy, search navigation and bookmarks.
#include "app/detail/CategorySuggestionsBanner.h"
#include "app/detail/CopyTranscriptButton.h"
#include "app/detail/DetailPanels.h"
#include "app/detail/LibraryDetailView.h"
#include "app/player/MeetingAudioPlayerView.h"
#include "app/detail/MeetingHeader.h"
#include "app/player/MeetingVideoBlock.h"
#include "app/detail/PanelStyle.h"
#include "app/detail/SearchNavigator.h"
#include "app/detail/SpeakerRenameSheet.h"
#include "app/detail/SpeakerSuggestionsPanel.h"
#include "app/detail/SummaryPanel.h"
#include "app/detail/TagsPanel.h"
#include "app/detail/TitleRow.h"
#include "app/detail/TranscriptPanel.h"
#include "app/detail/TranscriptTextView.h"
#include "app/player/VideoPopoutWindowController.h"
#include "app/player/WaveformView.h"
#include "app/library/RemindersExporter.h"
#include "app/recording/RecordingController.h"
#include "app/shell/TranscriptEmptyState.h"
#include "app/support/DateTexts.h"
#include "app/support/UserDefaults.h"
#include "tests/app/library/LibraryModelFixture.h"
#include "tests/app/testing/ManualOutputClock.h"
#include "tests/app/testing/PlayerFixture.h"
#include "tests/app/testing/PulseSinks.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

namespace minutari::app {
namespace {

using test::doneMeeting;
using test::settleBackgroundReads;
// The player's and the logging fixtures live one namespace up.
namespace support = minutari::test;

constexpr int64_t noon = 1765540800;  // 2025-12-12 12:00 UTC

class LibraryDetailViewTest : public ::testing::Test {
 protected:
  LibraryDetailViewTest() { view.resize(700, 900); }

  // A finished meeting with ten seconds of both tracks, as the core lists it.
  void addMeeting(const QString& id, int64_t startedAt = noon, const char* title = "", const QString& windowPath = {}) {
    const Meeting tracks = playback.meeting(id, 10, 10);
    MeetingFfi row = doneMeeting(id.toUtf8().constData(), title);
    row.mic_path = tracks.micPath.toStdString();
    row.sys_path = tracks.sysPath.toStdString();
    row.window_path = windowPath.toStdString();
    row.started_at = startedAt;
    row.ended_at = startedAt + 10;
    core.addMeeting(row);
  }
  void scriptSegments(std::vector<SegmentFfi> segments) {
    core.handlers().library_list_segments = [segments](const std::string& id) {
      std::vector<SegmentFfi> of;
      for (SegmentFfi line : segments) {
        line.meeting_id = id;
        of.push_back(line);
      }
      return of;
    };
  }
  // Lets reads, the player's load and the view's refresh come in.
  static void settle() {
    support::settleWork();
    support::settleEvents();
  }
  void listAndSelect(const QString& id) {
    model.refreshMeetings();
    model.selectMeeting(id);
    settle();
  }
  Bookmark bookmarkOf(const QString& meetingID, int64_t startMs) {
    Bookmark bookmark;
    bookmark.id = 1;
    bookmark.meetingID = meetingID;
    bookmark.segmentID = 1;
    bookmark.startMs = startMs;
    return bookmark;
  }

  fake::FakeCore core;
  support::ScriptedPlayback playback{core};
  support::ManualOutputClock clock;
  RecordingController recording;
  LibraryModel model;
  QTemporaryDir settingsDir;
  UserDefaults defaults{settingsDir.filePath(QStringLiteral("defaults.ini"))};
  LibraryDetailView view{model, recording, {clock.factory(), &defaults}};
};

TEST_F(LibraryDetailViewTest, NoMeetingOrAnUnknownOneShowsThePlaceholder) {
  view.show();
  EXPECT_TRUE(view.showsPlaceholder());
  EXPECT_GE(view.minimumWidth(), 380);
  const auto texts = view.placeholder()->findChildren<QLabel*>();
  EXPECT_TRUE(std::ranges::any_of(texts, [](const QLabel* label) { return label->text() == QStringLiteral("Select a meeting"); }));
  model.selectMeeting(QStringLiteral("ghost"));
  settle();
  EXPECT_TRUE(view.showsPlaceholder());
  EXPECT_EQ(view.audio().loadedMeetingID(), std::nullopt);
}

TEST_F(LibraryDetailViewTest, ASearchThatFindsNothingShowsNoMeetingUntilItFindsOneAgain) {
  addMeeting(QStringLiteral("A"), noon, "Weekly");
  view.show();
  listAndSelect(QStringLiteral("A"));
  ASSERT_FALSE(view.showsPlaceholder());
  model.search().setSearchQuery(QStringLiteral("nothing like it"));
  model.search().runSearch();
  settle();
  EXPECT_TRUE(view.showsPlaceholder());
  core.handlers().library_search_meetings = [](const std::string&, int64_t) {
    MeetingSearchHitFfi hit;
    hit.meeting = doneMeeting("A", "Weekly");
    hit.matched_title = true;
    return std::vector<MeetingSearchHitFfi>{hit};
  };
  model.search().setSearchQuery(QStringLiteral("weekly"));
  model.search().runSearch();
  settle();
  EXPECT_FALSE(view.showsPlaceholder());
}

TEST_F(LibraryDetailViewTest, TheHeaderShowsOnlyTheCaptionsAMeetingHas) {
  Meeting meeting;
  meeting.id = QStringLiteral("m");
  meeting.startedAt = QDateTime::fromSecsSinceEpoch(noon);
  meeting.durationSecs = 42;
  meeting.audioBytes = 2'500'000;
  MeetingHeader header(model);
  header.setMeeting(meeting);
  EXPECT_EQ(header.whenCaptions(), (QStringList{mediumDateShortTime(meeting.startedAt), QStringLiteral("42s")}));
  EXPECT_EQ(header.sizeCaptions(), (QStringList{formatByteCount(2'500'000), formatByteCount(0)}));
  meeting.appName = QStringLiteral("Zoom");
  meeting.videoBytes = 1;
  header.setMeeting(meeting);
  EXPECT_EQ(header.whenCaptions().size(), 3);
  EXPECT_EQ(header.whenCaptions().last(), QStringLiteral("Zoom"));
  EXPECT_EQ(header.sizeCaptions().size(), 3);
  EXPECT_EQ(header.titleRow()->title()->text(), QStringLiteral("Zoom"));
}

// The stored start and end are a second of the wall clock apart from the audio's 61.7 s; once the audio is
// loaded, the header and the player give the same length, counted in the same whole seconds.
TEST_F(LibraryDetailViewTest, TheHeaderAndThePlayerGiveTheSameLength) {
  const Meeting tracks = playback.meeting(QStringLiteral("A"), 61.7, 61.7);
  MeetingFfi row = doneMeeting("A", "Planning");
  row.mic_path = tracks.micPath.toStdString();
  row.sys_path = tracks.sysPath.toStdString();
  row.started_at = noon;
  row.ended_at = noon + 63;
  core.addMeeting(row);
  view.show();
  listAndSelect(QStringLiteral("A"));
  ASSERT_TRUE(support::waitFor([&] { return view.audio().durationSecs() > 0; }));
  settle();
  EXPECT_EQ(view.playerBar()->totalLabel()->text(), QStringLiteral("1:01"));
  EXPECT_EQ(view.header()->whenCaptions().value(1), QStringLiteral("1:01"));
}

TEST_F(LibraryDetailViewTest, ARecoveredRecordingSaysSoUnderItsCaptions) {
  const QString note = QStringLiteral("Recovered after Minutari stopped during the recording");
  const auto notes = std::make_shared<std::map<std::string, std::string>>();
  (*notes)["recovered"] = note.toStdString();
  core.handlers().library_recovery_note = [notes](const std::string& id) { return (*notes)[id]; };
  addMeeting(QStringLiteral("recovered"));
  addMeeting(QStringLiteral("plain"));
  view.show();
  listAndSelect(QStringLiteral("recovered"));
  EXPECT_EQ(view.header()->endNote(), note);
  model.selectMeeting(QStringLiteral("plain"));
  settle();
  EXPECT_EQ(view.header()->endNote(), QString());

  // The player moving on shows the detail again, without asking the library for the note.
  ASSERT_TRUE(support::waitFor([&] { return view.audio().durationSecs() > 0; }));
  const std::size_t reads = core.callCount("library_recovery_note");
  view.audio().seek(4000);
  settle();
  ASSERT_NEAR(view.audio().positionSecs(), 4, 0.5);
  EXPECT_EQ(core.callCount("library_recovery_note"), reads);

  // A note added once the meeting is on screen, as when its window video is stored after the recording,
  // shows when the library's meetings change with it.
  const QString late = QStringLiteral("Window video ends early: it could not be written (File too large)");
  (*notes)["plain"] = late.toStdString();
  addMeeting(QStringLiteral("later"));
  model.refreshMeetings();
  settle();
  EXPECT_EQ(view.header()->endNote(), late);
}

TEST_F(LibraryDetailViewTest, TheHeaderSaysWhyASavedRecordingEndedEarly) {
  struct Case {
    const char* status;
    const char* error;
    QString shown;
  };
  const QString reason = QStringLiteral("Recording stopped: the disk is full");
  const Case cases[] = {
      {"done", "Recording stopped: the disk is full", reason},
      {"done", "", QString()},
      // A failed meeting says what failed elsewhere.
      {"failed", "opus: cannot write", QString()},
  };
  MeetingHeader header(model);
  for (const auto& c : cases) {
    Meeting meeting;
    meeting.id = QStringLiteral("m");
    meeting.status = QString::fromUtf8(c.status);
    meeting.error = QString::fromUtf8(c.error);
    header.setMeeting(meeting);
    EXPECT_EQ(header.endNote(), c.shown) << c.status << " " << c.error;
  }
}

// Whether the control shows in the window's rendering: it lies inside the window, it changes the window's
// pixels (the window is grabbed once with the control made fully transparent), and every pixel it paints
// opaquely by itself is the window's pixel at its place. A control out of the window, clipped away or
// painted over fails.
::testing::AssertionResult paintedWhole(QWidget& window, QWidget& control) {
  const QRect frame(control.mapTo(&window, QPoint()), control.size());
  const auto described = [&] {
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(QString::fromLatin1(control.metaObject()->className()), control.objectName())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .toStdString();
  };
  if (!window.rect().contains(frame)) return ::testing::AssertionFailure() << described() << " lies outside the window";
  QImage alone(control.size(), QImage::Format_ARGB32);
  alone.fill(Qt::transparent);
  control.render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
  auto* unseen = new QGraphicsOpacityEffect(&control);
  unseen->setOpacity(0);
  control.setGraphicsEffect(unseen);
  const QImage without = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  control.setGraphicsEffect(nullptr);
  const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int changed = 0;
  for (int y = 0; y < alone.height(); ++y) {
    for (int x = 0; x < alone.width(); ++x) {
      const QPoint at = frame.topLeft() + QPoint(x, y);
      if (whole.pixel(at) != without.pixel(at)) ++changed;
      const QRgb own = alone.pixel(x, y);
      if (qAlpha(own) == 255 && whole.pixel(at) != own) {
        return ::testing::AssertionFailure() << described() << " is painted over at " << x << "," << y;
      }
    }
  }
  if (changed == 0) return ::testing::AssertionFailure() << described() << " does not show";
  return ::testing::AssertionSuccess();
}

// A title of 10,000 characters, a suggested folder and a tag of 300: every control and the scroll bar are
// painted inside the window, each reached by scrolling down at most, and the texts give way.
// A title longer than a line wraps at the header's width, beside its pencil and the copy button, so that it
// shows whole in two lines rather than cut after three narrow ones.
TEST_F(LibraryDetailViewTest, ATitleWrapsAtTheHeadersWidth) {
  const char* title = "Quarterly planning with the partners: the launch timeline, the pricing note and who signs off "
                      "the budget for the extra week";
  addMeeting(QStringLiteral("A"), noon, title);
  addMeeting(QStringLiteral("S"), noon + 60, "Standup");
  view.show();
  // Shown after a short title, whose width the layout knew first.
  listAndSelect(QStringLiteral("S"));
  model.selectMeeting(QStringLiteral("A"));
  settle();
  const MeetingHeader& header = *view.header();
  const ClampedLabel& shown = *header.titleRow()->title();
  EXPECT_EQ(shown.text(), QString::fromUtf8(title)) << "nothing cut";
  const QFontMetrics metrics(shown.font());
  EXPECT_GT(metrics.horizontalAdvance(shown.text()), shown.width()) << "longer than a line: the case to see";
  EXPECT_LE(shown.height(), 2 * metrics.lineSpacing());
  const int besideTitle = header.titleRow()->editButton()->width() + header.copyButton()->width();
  EXPECT_GE(shown.width(), header.width() - besideTitle - 40) << "the header is " << header.width() << " wide";
}

// The title is as wide as its text, to the pixel the label's own wrapping needs: a width rounded a fraction
// short would send its last word to a second line of a header with room to spare.
TEST_F(LibraryDetailViewTest, ATitleWithRoomToSpareTakesOneLine) {
  const std::vector<std::pair<QString, const char*>> meetings{
      {QStringLiteral("A"), "Hiring plan for the autumn"}, {QStringLiteral("B"), "Q3 roadmap walkthrough"},
      {QStringLiteral("C"), "Weekly planning"}};
  for (const auto& [id, title] : meetings) addMeeting(id, noon, title);
  view.show();
  for (const auto& [id, title] : meetings) {
    listAndSelect(id);
    settle();
    const ClampedLabel& shown = *view.header()->titleRow()->title();
    EXPECT_EQ(shown.text(), QString::fromUtf8(title));
    EXPECT_LT(shown.height(), 2 * QFontMetrics(shown.font()).lineSpacing()) << title;
  }
}

TEST_F(LibraryDetailViewTest, LongTextsKeepEveryControlInsideTheWindow) {
  const std::string title = std::string(5000, 'W') + " " + std::string(4999, 'x');
  addMeeting(QStringLiteral("A"), noon, title.c_str());
  core.handlers().library_list_category_suggestions = [](const std::string& id) {
    return std::vector<CategorySuggestionFfi>{{1, id, "folder", 0, std::string(300, 'F'), 0.9F}};
  };
  core.handlers().library_list_tags_for_meeting = [](const std::string&) {
    return std::vector<TagFfi>{{1, std::string(300, 'T')}};
  };
  RemindersExporter reminders;
  installDetailPanels(view, model, recording, reminders);
  view.resize(700, 400);
  view.show();
  listAndSelect(QStringLiteral("A"));
  ASSERT_FALSE(view.showsPlaceholder());
  EXPECT_EQ(view.width(), 700) << "the window is not widened";
  int controls = 0;
  for (QWidget* control : view.findChildren<QWidget*>()) {
    const bool isControl = qobject_cast<const QAbstractButton*>(control) != nullptr ||
                           qobject_cast<const QLineEdit*>(control) != nullptr;
    if (!isControl || !control->isVisibleTo(&view)) continue;
    ++controls;
    if (view.scrollArea()->widget()->isAncestorOf(control)) view.scrollArea()->ensureWidgetVisible(control, 0, 0);
    EXPECT_TRUE(paintedWhole(view, *control));
  }
  EXPECT_GT(controls, 5);
  EXPECT_FALSE(view.scrollArea()->horizontalScrollBar()->isVisible()) << "no sideways scrolling";
  QScrollBar* downwards = view.scrollArea()->verticalScrollBar();
  ASSERT_TRUE(downwards->isVisible()) << "the texts and panels are taller than the window";
  EXPECT_TRUE(paintedWhole(view, *downwards));

  // The title ends in an ellipsis within its lines; the tooltip and the description hold all of it.
  const ClampedLabel* shownTitle = view.header()->titleRow()->title();
  EXPECT_TRUE(shownTitle->text().endsWith(QStringLiteral("\u2026")));
  EXPECT_EQ(shownTitle->accessibleDescription().size(), 10000);
}

TEST_F(LibraryDetailViewTest, AMeetingComingOnScreenLoadsThePlayerOnce) {
  addMeeting(QStringLiteral("A"));
  view.show();
  QSignalSpy loads(&view.audio(), &MeetingAudioPlayer::loadedMeetingIDChanged);
  listAndSelect(QStringLiteral("A"));
  EXPECT_FALSE(view.showsPlaceholder());
  EXPECT_EQ(view.audio().loadedMeetingID(), QStringLiteral("A"));
  EXPECT_EQ(loads.count(), 1);
  EXPECT_EQ(core.callCount("playback_wav_for_opus"), 2U);
  model.refreshMeetings();  // the same meeting drawn again
  settle();
  EXPECT_EQ(core.callCount("playback_wav_for_opus"), 2U);
}

TEST_F(LibraryDetailViewTest, ARecolouredSpeakerShowsInThePausedPlayersWaveforms) {
  addMeeting(QStringLiteral("A"));
  view.show();
  listAndSelect(QStringLiteral("A"));
  ASSERT_FALSE(view.audio().isPlaying());
  core.handlers().library_set_speaker_color = [](const std::string&, const std::string&) {
    return CoreResult{"", true};
  };
  model.catalog().setSpeakerColor(QStringLiteral("Me"), QStringLiteral("#14B8A6"));
  settle();
  EXPECT_EQ(view.playerBar()->micRow()->look().colorAt(0.5), QColor(0x14, 0xB8, 0xA6));
}

TEST_F(LibraryDetailViewTest, ShowingAnotherMeetingClosesTheVideoPopOutAlsoAfterThePlaceholder) {
  const QString video = playback.dir() + QStringLiteral("/A.mp4");
  ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                               QStringLiteral("-i"), QStringLiteral("color=c=gray:s=64x36:d=1"), QStringLiteral("-pix_fmt"),
                               QStringLiteral("yuv420p"), video}),
            0);
  addMeeting(QStringLiteral("A"), noon + 60, "", video);
  addMeeting(QStringLiteral("B"));
  view.show();
  for (const bool throughPlaceholder : {false, true}) {
    listAndSelect(QStringLiteral("A"));
    ASSERT_TRUE(support::waitForLoad(view.audio()));
    ASSERT_TRUE(support::waitFor([&] { return view.audio().video() != nullptr; }));
    view.videoBlock()->togglePopout();
    ASSERT_TRUE(view.audio().videoPoppedOut());
    if (throughPlaceholder) {
      model.selectMeeting(QStringLiteral("ghost"));
      settle();
      ASSERT_TRUE(view.showsPlaceholder());
    }
    model.selectMeeting(QStringLiteral("B"));
    settle();
    EXPECT_FALSE(view.audio().videoPoppedOut()) << throughPlaceholder;
    EXPECT_FALSE(view.videoBlock()->popout()->window()->isVisible()) << throughPlaceholder;
    EXPECT_EQ(view.audio().loadedMeetingID(), QStringLiteral("B")) << throughPlaceholder;
  }
}

TEST_F(LibraryDetailViewTest, AnOpenedBookmarkSeeksTheShownAnotherOrAnAppearingMeeting) {
  addMeeting(QStringLiteral("A"), noon + 60);
  addMeeting(QStringLiteral("B"));
  view.show();
  listAndSelect(QStringLiteral("A"));
  ASSERT_TRUE(support::waitForLoad(view.audio()));

  model.openBookmark(bookmarkOf(QStringLiteral("A"), 4000));
  settle();
  EXPECT_DOUBLE_EQ(view.audio().positionSecs(), 4.0);
  EXPECT_EQ(model.selected().pendingSeekMs(), std::nullopt);

  model.openBookmark(bookmarkOf(QStringLiteral("B"), 7000));
  settle();
  ASSERT_TRUE(support::waitFor([&] { return view.audio().loadedMeetingID() == QStringLiteral("B") && view.audio().positionSecs() > 0; }));
  EXPECT_DOUBLE_EQ(view.audio().positionSecs(), 7.0);

  // Opened while the placeholder shows: the seek waits for the meeting to come on screen.
  model.selectMeeting(QStringLiteral("ghost"));
  model.selected().setPendingSeekMs(2500);
  settle();
  EXPECT_TRUE(view.showsPlaceholder());
  EXPECT_EQ(model.selected().pendingSeekMs(), 2500);
  model.selectMeeting(QStringLiteral("A"));
  settle();
  EXPECT_EQ(model.selected().pendingSeekMs(), std::nullopt);
  ASSERT_TRUE(support::waitFor([&] { return view.audio().loadedMeetingID() == QStringLiteral("A") && view.audio().positionSecs() > 0; }));
  EXPECT_DOUBLE_EQ(view.audio().positionSecs(), 2.5);
}

TEST_F(LibraryDetailViewTest, TitleEditsSendOnlyRealChanges) {
  addMeeting(QStringLiteral("A"));
  view.show();
  listAndSelect(QStringLiteral("A"));
  TitleRow* row = view.header()->titleRow();
  EXPECT_EQ(row->title()->text(), QStringLiteral("Recording"));

  row->beginEdit();
  EXPECT_TRUE(row->isEditing());
  EXPECT_EQ(row->field()->text(), QStringLiteral("Recording"));
  row->commit();
  row->beginEdit();
  row->field()->setText(QStringLiteral("  Recording \n"));
  row->commit();
  EXPECT_EQ(core.callCount("library_rename_meeting"), 0U);
  EXPECT_FALSE(row->isEditing());

  row->beginEdit();
  QTest::keyClick(row->field(), Qt::Key_Escape);
  EXPECT_FALSE(row->isEditing());

  row->beginEdit();
  row->field()->setText(QStringLiteral("  Planning  "));
  row->commit();
  settle();
  EXPECT_EQ(core.meeting("A")->title, "Planning");
  EXPECT_EQ(row->title()->text(), QStringLiteral("Planning"));

  row->beginEdit();
  row->field()->setText(QStringLiteral("   "));
  row->commit();
  settle();
  EXPECT_EQ(core.meeting("A")->title, "");
  EXPECT_EQ(row->title()->text(), QStringLiteral("Recording"));
}

TEST_F(LibraryDetailViewTest, SelectingAnotherMeetingDropsTheTitleDraft) {
  addMeeting(QStringLiteral("A"), noon + 60);
  addMeeting(QStringLiteral("B"));
  view.show();
  listAndSelect(QStringLiteral("A"));
  TitleRow* row = view.header()->titleRow();
  row->beginEdit();
  row->field()->setText(QStringLiteral("Draft"));
  model.selectMeeting(QStringLiteral("B"));
  settle();
  EXPECT_FALSE(row->isEditing());
  model.selectMeeting(QStringLiteral("A"));
  settle();
  EXPECT_FALSE(row->isEditing());
  EXPECT_EQ(core.callCount("library_rename_meeting"), 0U);
}

TEST_F(LibraryDetailViewTest, ARenamedMeetingShowsItsNewTitleInSearchResultsAndOpenedBookmarks) {
  for (const char* id : {"S", "C"}) {
    MeetingFfi unlisted = doneMeeting(id, "Old");
    unlisted.status = "failed";
    core.addMeeting(unlisted);
  }
  core.handlers().library_search_meetings = [this](const std::string&, int64_t) {
    return std::vector<MeetingSearchHitFfi>{{*core.meeting("S"), true, false, ""}};
  };
  view.show();
  model.search().setSearchQuery(QStringLiteral("old"));
  model.search().runSearch();
  model.openBookmark(bookmarkOf(QStringLiteral("C"), 0));
  for (const QString& id : {QStringLiteral("S"), QStringLiteral("C")}) {
    model.selectMeeting(id);
    settle();
    ASSERT_FALSE(view.showsPlaceholder()) << id.toStdString();
    TitleRow* row = view.header()->titleRow();
    row->beginEdit();
    row->field()->setText(QStringLiteral("New ") + id);
    row->commit();
    settle();
    EXPECT_EQ(model.meeting(id)->title, QStringLiteral("New ") + id);
  }
  EXPECT_EQ(model.search().searchGroups().first().meeting.title, QStringLiteral("New S"));
}

TEST_F(LibraryDetailViewTest, PanelsTakeTheirPlacesInTheColumn) {
  auto* summary = new QLabel(QStringLiteral("summary"));
  auto* tags = new QLabel(QStringLiteral("tags"));
  auto* speakers = new QLabel(QStringLiteral("speakers"));
  auto* categories = new QLabel(QStringLiteral("categories"));
  view.setPanel(DetailPanelSlot::Summary, summary);
  view.setPanel(DetailPanelSlot::Tags, tags);
  view.setPanel(DetailPanelSlot::SpeakerSuggestions, speakers);
  auto* first = new QLabel(QStringLiteral("first categories"));
  QPointer<QLabel> replaced(first);
  view.setPanel(DetailPanelSlot::CategorySuggestions, first);
  view.setPanel(DetailPanelSlot::CategorySuggestions, categories);
  EXPECT_TRUE(replaced.isNull());
  auto* column = static_cast<QVBoxLayout*>(view.scrollArea()->widget()->layout());
  const std::vector<int> order{column->indexOf(view.header()), column->indexOf(tags), column->indexOf(categories),
                               column->indexOf(summary), column->indexOf(speakers), column->indexOf(view.transcript())};
  EXPECT_TRUE(std::ranges::is_sorted(order));
  EXPECT_GE(order.front(), 0);
  const auto divider = column->indexOf(categories) + 1;
  EXPECT_NE(qobject_cast<QFrame*>(column->itemAt(divider)->widget()), nullptr);
  EXPECT_EQ(divider + 1, column->indexOf(summary));
}

TEST_F(LibraryDetailViewTest, InstalledPanelsFillTheirPlacesAndEachRenameRequestOpensOneSheet) {
  RemindersExporter reminders;
  installDetailPanels(view, model, recording, reminders);
  auto* column = static_cast<QVBoxLayout*>(view.scrollArea()->widget()->layout());
  const auto* tags = view.findChild<TagsPanel*>();
  const auto* categories = view.findChild<CategorySuggestionsBanner*>();
  const auto* summary = view.findChild<SummaryPanel*>();
  const auto* speakers = view.findChild<SpeakerSuggestionsPanel*>();
  ASSERT_TRUE(tags && categories && summary && speakers);
  const std::vector<int> order{column->indexOf(tags), column->indexOf(categories), column->indexOf(summary),
                               column->indexOf(speakers), column->indexOf(view.transcript())};
  EXPECT_GE(order.front(), 0);
  EXPECT_TRUE(std::ranges::is_sorted(order));

  const auto openSheets = [&] {
    QList<SpeakerRenameSheet*> open;
    for (auto* sheet : view.findChildren<SpeakerRenameSheet*>()) {
      if (sheet->isVisible()) open.append(sheet);
    }
    return open;
  };
  view.show();
  Q_EMIT view.speakerRenameRequested({QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("Speaker 1")});
  ASSERT_EQ(openSheets().size(), 1);
  EXPECT_EQ(openSheets().first()->target().oldName, QStringLiteral("Speaker 1"));
  Q_EMIT view.speakerRenameRequested({QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("Speaker 2")});
  support::settleEvents();
  ASSERT_EQ(openSheets().size(), 1);
  EXPECT_EQ(openSheets().first()->target().oldName, QStringLiteral("Speaker 2"));
}

class TranscriptPanelTest : public LibraryDetailViewTest {
 protected:
  void showTranscript() {
    scriptSegments({{1, "", 3725000, 3726000, "Me", "Hello plan"},
                    {2, "", 59999, 61000, "", "no speaker plan"},
                    {3, "", 70000, 71000, "Speaker 1", "bye plan"}});
    addMeeting(QStringLiteral("A"), noon, "Weekly");
    view.show();
    listAndSelect(QStringLiteral("A"));
  }
  TranscriptTextView* text() const { return view.transcript()->textView(); }
};

TEST_F(TranscriptPanelTest, TheTranscriptAreaLoadsThenShowsTheTextOrTheEmptyLine) {
  addMeeting(QStringLiteral("A"));
  view.show();
  model.refreshMeetings();
  test::Gate gate;
  core.handlers().library_list_segments = [&gate](const std::string&) {
    gate.wait();
    return std::vector<SegmentFfi>{};
  };
  model.selectMeeting(QStringLiteral("A"));
  support::settleEvents();
  EXPECT_TRUE(view.transcript()->loadingRow()->isVisible());
  gate.open();
  settle();
  EXPECT_FALSE(view.transcript()->loadingRow()->isVisible());
  EXPECT_TRUE(view.transcript()->emptyState()->isVisible());
  EXPECT_FALSE(text()->isVisible());
  EXPECT_FALSE(view.header()->copyButton()->isEnabled());
}

TEST_F(TranscriptPanelTest, CopyPutsTheExactTextOnTheClipboardAndConfirmsForAMoment) {
  showTranscript();
  ASSERT_TRUE(text()->isVisible());
  EXPECT_GT(text()->height(), 20);
  CopyTranscriptButton* copy = view.header()->copyButton();
  ASSERT_TRUE(copy->isEnabled());
  copy->setConfirmationDuration(std::chrono::milliseconds(30));
  copy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Weekly \u00B7 ") + mediumDateShortTime(QDateTime::fromSecsSinceEpoch(noon)) +
                QStringLiteral("\n\n[62:05] Me: Hello plan\n[0:59] no speaker plan\n[1:10] Speaker 1: bye plan"));
  EXPECT_TRUE(copy->isConfirming());
  EXPECT_TRUE(support::waitFor([&] { return !copy->isConfirming(); }));
}

TEST_F(TranscriptPanelTest, TheNavigatorStepsThroughMatchesRoundTheEnds) {
  showTranscript();
  EXPECT_FALSE(view.navigator()->isVisible());
  core.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"A", 1, 3725000, 3726000, "Me", "Hello plan", "Hello plan"}};
  };
  core.markWordInTranscripts("plan");
  model.search().setSearchQuery(QStringLiteral("plan"));
  model.search().runSearch();
  settle();
  ASSERT_EQ(model.search().transcriptMatchCount(), 3);
  EXPECT_TRUE(view.navigator()->isVisible());
  EXPECT_TRUE(view.nextMatchShortcut()->isEnabled());
  EXPECT_EQ(view.navigator()->counter()->text(), QStringLiteral("1/3"));
  view.navigator()->previousButton()->click();
  // The flash lasts 800 ms, less than settling the work can take on a busy machine: it is looked for as it comes.
  EXPECT_TRUE(support::waitFor([&] { return text()->flashedRange() == text()->matchRanges()[2]; }));
  settle();
  EXPECT_EQ(model.search().transcriptMatchIndex(), 2);
  EXPECT_EQ(view.navigator()->counter()->text(), QStringLiteral("3/3"));
  view.nextMatchShortcut()->activated();
  settle();
  EXPECT_EQ(model.search().transcriptMatchIndex(), 0);

  model.search().setSearchQuery(QString());  // typed away, matches still counted
  settle();
  EXPECT_FALSE(view.navigator()->isVisible());
  EXPECT_FALSE(view.nextMatchShortcut()->isEnabled());
  model.search().setSearchQuery(QStringLiteral(" "));
  model.search().setTranscriptMatchCount(0);
  settle();
  EXPECT_FALSE(view.navigator()->isVisible());
  SearchNavigator::stepMatch(model.search(), 1);
  EXPECT_EQ(model.search().transcriptMatchIndex(), 0);
}

// The transcript's own key stores the selected words in the last folder, and the meeting's bookmarks are
// read again so that they are underlined at once.
TEST_F(TranscriptPanelTest, CtrlDStoresTheSelectedWordsInTheLastFolder) {
  showTranscript();
  model.catalog().setLastBookmarkFolderID(4);
  std::vector<std::tuple<std::string, int64_t, std::string, int64_t>> stored;
  core.handlers().library_add_bookmark = [&](std::string meetingID, int64_t segmentID, int64_t, int64_t, int64_t,
                                             std::string, std::string quote, int64_t folder) {
    stored.emplace_back(meetingID, segmentID, quote, folder);
    return CoreResult{"12", true};
  };
  const size_t meetingBookmarkLists = core.callCount("library_list_bookmarks_for_meeting");
  QTextCursor words(text()->document());
  const int start = static_cast<int>(text()->document()->toPlainText().indexOf(QStringLiteral("Hello")));
  words.setPosition(start);
  words.setPosition(start + 5, QTextCursor::KeepAnchor);
  text()->setTextCursor(words);
  QTest::keyClick(text(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(stored, (std::vector<std::tuple<std::string, int64_t, std::string, int64_t>>{{"A", 1, "Hello", 4}}));
  EXPECT_EQ(core.callCount("library_list_bookmarks_for_meeting"), meetingBookmarkLists + 1);
}

TEST_F(TranscriptPanelTest, ASpeakerTapAsksForARenameEachTimeAnew) {
  showTranscript();
  QSignalSpy asked(&view, &LibraryDetailView::speakerRenameRequested);
  view.transcript()->requestRename(QStringLiteral("Me"));
  view.transcript()->requestRename(QStringLiteral("Me"));
  ASSERT_EQ(asked.count(), 2);
  const auto first = asked[0][0].value<SpeakerRenameTarget>();
  const auto second = asked[1][0].value<SpeakerRenameTarget>();
  EXPECT_EQ(first.meetingID, QStringLiteral("A"));
  EXPECT_EQ(first.oldName, QStringLiteral("Me"));
  EXPECT_NE(first.id, second.id);
}

TEST(TranscriptColorKey, ListsEachSpeakerOnceWithItsChosenColour) {
  const QList<Segment> segments{{1, {}, 0, 0, QStringLiteral("Me"), {}},
                                {2, {}, 0, 0, QString(), {}},
                                {3, {}, 0, 0, QStringLiteral("Speaker 1"), {}},
                                {4, {}, 0, 0, QStringLiteral("Me"), {}}};
  const QHash<QString, QString> colours{{QStringLiteral("Me"), QStringLiteral("#14B8A6")},
                                        {QStringLiteral("Other"), QStringLiteral("#3B82F6")}};
  EXPECT_EQ(transcriptColorKey(segments, colours), QStringLiteral("Me=#14B8A6|Speaker 1="));
  EXPECT_EQ(transcriptColorKey({}, colours), QString());
}

}  // namespace
}  // namespace minutari::app
