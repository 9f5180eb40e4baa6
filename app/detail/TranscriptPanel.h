#pragma once

#include "app/detail/DetailPanelSlots.h"
#include "app/library/LibraryTypes.h"

#include <QWidget>

#include <optional>

namespace minutari::app {

class LibraryModel;
class MeetingAudioPlayer;
class RecordingController;
class TranscriptEmptyState;
class TranscriptTextView;

// The shown meeting's speakers, each once, in the order they first speak; unnamed segments skipped.
QStringList meetingSpeakers(const QList<Segment>& segments);
// "Me=#14B8A6|Speaker 1=": each speaker of the meeting with the colour the user chose for it, if any.
// Changes whenever a colour that matters to the transcript changes.
QString transcriptColorKey(const QList<Segment>& segments, const QHash<QString, QString>& chosenColors);

// The transcript area of a meeting's detail: "Loading transcript…" while the selection loads, the
// empty-transcript line while there is none, else the transcript itself, which follows playback, seeks
// from its time stamps, stores bookmarks and asks for speaker renames.
class TranscriptPanel : public QWidget {
  Q_OBJECT

 public:
  TranscriptPanel(LibraryModel& model, RecordingController& recording, MeetingAudioPlayer& audio,
                  QWidget* parent = nullptr);

  // The meeting shown; its status and error pick the empty-transcript line.
  void setMeeting(const Meeting& meeting);
  // Follows the model and the player; the detail calls it on each of its refreshes.
  void refresh();
  void requestRename(const QString& speaker);

  QWidget* loadingRow() const { return loading_; }
  TranscriptEmptyState* emptyState() const { return empty_; }
  TranscriptTextView* textView() const { return text_; }

 Q_SIGNALS:
  void speakerRenameRequested(const SpeakerRenameTarget& target);

 private:
  void setContentHeight(double height);

  LibraryModel& model_;
  RecordingController& recording_;
  MeetingAudioPlayer& audio_;
  QString meetingID_;
  QString status_;
  QString error_;
  QWidget* loading_;
  TranscriptEmptyState* empty_ = nullptr;
  TranscriptTextView* text_;
  double contentHeight_ = 0;
};

}  // namespace minutari::app
