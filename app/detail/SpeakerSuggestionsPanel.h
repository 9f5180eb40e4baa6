#pragma once

#include "app/library/MeetingLookup.h"
#include "app/shell/CoalescedRefresh.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace minutari::app {

class FollowUpFailureLine;
class LibraryCatalog;
class MeetingList;
class MeetingSearch;
class NamesFromVideoSection;
class RecordingController;
class SelectedMeeting;
struct SpeakerSuggestion;

// Whether a suggestion's evidence says the name was read off the meeting window.
bool isReadOffScreen(const SpeakerSuggestion& suggestion);

// The names proposed for the selected meeting's speakers, each to apply or dismiss, all to apply at once,
// the reading of names off the recorded meeting window, and the names read from it to assign by hand; a
// failure of the naming or of the reading, each with its Retry. Nothing for a meeting without a window
// video, proposals or failures. The selected meeting's record comes from `meeting`, looked up again whenever
// the list or the search results change; the panel shows `namesFromVideo` as its section of names read.
class SpeakerSuggestionsPanel : public QWidget {
  Q_OBJECT

 public:
  SpeakerSuggestionsPanel(const MeetingList& list, const MeetingSearch& search, SelectedMeeting& selected,
                          const LibraryCatalog& catalog, MeetingLookup meeting, RecordingController& recording,
                          NamesFromVideoSection* namesFromVideo, QWidget* parent = nullptr);

  QPushButton* namesFromVideoButton() const { return namesFromVideo_; }
  QPushButton* applyAllButton() const { return applyAll_; }
  QLabel* hint() const { return hint_; }
  NamesFromVideoSection* namesFromVideoSection() const { return namesSection_; }
  FollowUpFailureLine* namingFailure() const { return namingFailure_; }
  FollowUpFailureLine* videoNamesFailure() const { return videoNamesFailure_; }

 private:
  void refresh();
  void readNamesFromVideo();
  QWidget* makeRow(const SpeakerSuggestion& suggestion);

  const MeetingList& list_;
  SelectedMeeting& selected_;
  const LibraryCatalog& catalog_;
  MeetingLookup meeting_;
  QPushButton* namesFromVideo_;
  QPushButton* applyAll_;
  QLabel* hint_;
  QVBoxLayout* rows_;
  NamesFromVideoSection* namesSection_;
  FollowUpFailureLine* namingFailure_;
  FollowUpFailureLine* videoNamesFailure_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
};

}  // namespace minutari::app
