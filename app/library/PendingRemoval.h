#pragma once

#include "app/library/LibraryTypes.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace minutari::app {

class LibraryModel;

// A removal the user can still undo: the meeting or folder leaves every list at once, and the core removes
// it only when the undo time has run out, the next removal starts or the application quits. Until then the
// library still holds it whole, so a crash in between loses nothing and leaves nothing half removed. A library
// known to be unwritable refuses the removal at once; one the core refuses all the same comes back into the
// lists, and says why.
class PendingRemoval : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY changed)

 public:
  static constexpr std::chrono::milliseconds undoTime{10'000};

  explicit PendingRemoval(LibraryModel& model, QObject* parent = nullptr);
  // Carries out what is still pending.
  ~PendingRemoval() override;

  void removeMeeting(const Meeting& meeting);
  // With its subfolders; the meetings or bookmarks in them stay in the library.
  void removeFolder(const Folder& folder);
  void removeBookmarkFolder(const BookmarkFolder& folder);

  void undo();
  void commit();
  bool isPending() const { return static_cast<bool>(commit_); }
  // What the undo bar says while a removal is pending ("“Weekly sync” deleted").
  const QString& text() const { return text_; }
  void setUndoTime(std::chrono::milliseconds time) { timer_.setInterval(time); }

 Q_SIGNALS:
  void changed();
  // `whatFailed` is "The folder “Weekly” was not deleted"; `reason` the core's.
  void refused(const QString& whatFailed, const QString& reason);

 private:
  // `remove` answers the reason the core refused the removal with, empty when it is done.
  void start(QString text, QString whatFailed, HiddenItems hidden, std::function<QString()> remove);
  void finish();

  LibraryModel& model_;
  QTimer timer_;
  QString text_;
  QString whatFailed_;
  std::function<QString()> commit_;
  // The application is ending: nobody is left to read a refusal.
  bool quitting_ = false;
};

}  // namespace minutari::app
