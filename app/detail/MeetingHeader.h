#pragma once

#include "app/library/LibraryTypes.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace minutari::app {

class CopyTranscriptButton;
class LibraryModel;
class TitleRow;

// The top of a meeting's detail: the title row with the copy button at its end, then two caption rows:
// when and how long (and in which application), and the sizes of its audio, video and caches; last, for a
// recording saved after Minutari stopped in its middle or ended before the user stopped it, a note saying so.
class MeetingHeader : public QWidget {
  Q_OBJECT

 public:
  explicit MeetingHeader(LibraryModel& model, QWidget* parent = nullptr);

  void setMeeting(const Meeting& meeting);

  TitleRow* titleRow() const { return titleRow_; }
  CopyTranscriptButton* copyButton() const { return copy_; }
  // The texts of the caption rows, in order.
  QStringList whenCaptions() const;
  QStringList sizeCaptions() const;
  // Empty while hidden.
  QString endNote() const;

 private:
  void readRecoveryNote(const QString& meetingID);
  void showEndNote(const Meeting& meeting);
  static void fill(QHBoxLayout* row, const QList<std::pair<QString, QString>>& items);
  static QStringList textsOf(const QHBoxLayout* row);

  TitleRow* titleRow_;
  CopyTranscriptButton* copy_;
  QHBoxLayout* when_;
  QHBoxLayout* sizes_;
  QLabel* endNote_;
  std::optional<Meeting> shown_;
  // The shown meeting's recovery note as last read from the library.
  QString recoveryNote_;
};

}  // namespace minutari::app
