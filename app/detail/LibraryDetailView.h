#pragma once

#include "app/detail/DetailPanelSlots.h"
#include "app/player/MeetingAudioPlayer.h"
#include "app/library/LibraryTypes.h"
#include "app/shell/CoalescedRefresh.h"

#include <QWidget>

#include <array>
#include <optional>

class QFrame;
class QScrollArea;
class QShortcut;
class QStackedLayout;
class QVBoxLayout;

namespace minutari::app {

class LibraryModel;
class MeetingAudioPlayerView;
class MeetingHeader;
class MeetingProcessingPanel;
class MeetingVideoBlock;
class RecordingController;
class SearchNavigator;
class TranscriptPanel;
class UserDefaults;

// The library window's right-hand pane: the meeting the model has selected, or "Select a meeting". A
// meeting's detail is one scrolling column (video, header, processing progress, the panels set from
// outside, the transcript) above the player bar, with the search navigator floating at the top. The pane
// owns one player for its whole life and loads it with each meeting it shows. Every published change it
// follows is gathered into one refresh on the next turn of the event loop, so opening a bookmark (scroll,
// seek and selection at once) is one update.
class LibraryDetailView : public QWidget {
  Q_OBJECT

 public:
  // What the pane plays through and keeps its small preferences in (the video pop-out's frame).
  struct Services {
    // The audio server when none.
    MeetingAudioPlayer::OutputFactory output;
    // The user's own when none.
    UserDefaults* defaults = nullptr;
  };

  LibraryDetailView(LibraryModel& model, RecordingController& recording, QWidget* parent = nullptr);
  LibraryDetailView(LibraryModel& model, RecordingController& recording, Services services, QWidget* parent = nullptr);
  ~LibraryDetailView() override;

  // Takes the panel and shows it at its slot's place in the column; an empty slot takes no room.
  void setPanel(DetailPanelSlot slot, QWidget* panel);
  MeetingAudioPlayer& audio() { return audio_; }

  bool showsPlaceholder() const;
  QWidget* placeholder() const { return placeholder_; }
  QScrollArea* scrollArea() const { return scroll_; }
  MeetingVideoBlock* videoBlock() const { return video_; }
  MeetingHeader* header() const { return header_; }
  MeetingProcessingPanel* processingPanel() const { return processing_; }
  TranscriptPanel* transcript() const { return transcript_; }
  MeetingAudioPlayerView* playerBar() const { return playerBar_; }
  SearchNavigator* navigator() const { return navigator_; }
  QShortcut* nextMatchShortcut() const { return nextMatch_; }
  QShortcut* previousMatchShortcut() const { return previousMatch_; }
  // The pane's controls in reading order: the navigator floating at the top first, then the column and the
  // player bar.
  QList<QWidget*> tabStops();

 Q_SIGNALS:
  // A speaker name in the transcript was clicked, or "Rename…" chosen from its menu.
  void speakerRenameRequested(const SpeakerRenameTarget& target);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* makePlaceholder();
  QWidget* makeDetail(UserDefaults& defaults);
  void followModelAndPlayer();
  void refresh();
  void showMeeting(const Meeting& meeting);
  Meeting withPlayedLength(Meeting meeting) const;
  void applyPendingSeek();
  void placeNavigator();

  LibraryModel& model_;
  RecordingController& recording_;
  MeetingAudioPlayer audio_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
  QStackedLayout* pages_ = nullptr;
  QWidget* placeholder_ = nullptr;
  QWidget* detail_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  MeetingVideoBlock* video_ = nullptr;
  MeetingHeader* header_ = nullptr;
  MeetingProcessingPanel* processing_ = nullptr;
  QFrame* divider_ = nullptr;
  TranscriptPanel* transcript_ = nullptr;
  MeetingAudioPlayerView* playerBar_ = nullptr;
  SearchNavigator* navigator_ = nullptr;
  QShortcut* nextMatch_ = nullptr;
  QShortcut* previousMatch_ = nullptr;
  std::array<QWidget*, 4> panels_{};
  // The meeting on screen; none while the placeholder shows.
  std::optional<QString> shownMeetingID_;
  QList<Segment> barSegments_;
};

}  // namespace minutari::app
