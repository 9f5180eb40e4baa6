#pragma once

#include "app/library/LibraryTypes.h"

#include <QToolButton>

#include <chrono>

namespace minutari::app {

class SelectedMeeting;

// The transcript as plain text: the title line ("<title> · <date and time>"), an empty line, then one
// line per segment, "[m:ss] " and "<speaker>: " when there is a speaker, then the text; no final line break.
QString transcriptPlainText(const Meeting& meeting, const QList<Segment>& segments);

// Copies the shown meeting's transcript to the clipboard and shows a green check for a moment after.
// Disabled while there is no transcript.
class CopyTranscriptButton : public QToolButton {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds defaultConfirmation{1200};

  explicit CopyTranscriptButton(SelectedMeeting& selected, QWidget* parent = nullptr);

  void setMeeting(const Meeting& meeting) { meeting_ = meeting; }
  void setConfirmationDuration(std::chrono::milliseconds duration) { confirmation_ = duration; }
  void copy();
  bool isConfirming() const { return confirming_; }

 private:
  void setConfirming(bool confirming);
  void refresh();

  SelectedMeeting& selected_;
  Meeting meeting_;
  std::chrono::milliseconds confirmation_ = defaultConfirmation;
  bool confirming_ = false;
};

}  // namespace minutari::app
