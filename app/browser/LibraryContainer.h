#pragma once

#include "app/browser/BrowserServices.h"
#include "app/shell/RecordingActivityStrip.h"

#include <QPointer>
#include <QWidget>

class QSplitter;

namespace minutari::app {

class LibraryDetailView;
class LibrarySidebar;
class LibraryModel;
class LibraryTransfer;
class MeetingActions;
class MeetingsPane;
class PendingRemoval;
class UndoBar;
class RecordingController;
class TransferStatus;

// The library window's content: the three panes (sidebar, middle list, meeting detail) side by side,
// above the undo bar while a removal can be undone and the recording activity strip while the window is open.
class LibraryContainer : public QWidget {
 public:
  static constexpr int sidebarMinimum = 200;
  static constexpr int sidebarMaximum = 320;
  static constexpr int listMinimum = 280;
  static constexpr int detailMinimum = 380;

  LibraryContainer(LibraryModel& model, PendingRemoval& removal, RecordingController& recording,
                   LibraryTransfer& transfer, const BrowserServices& services, QWidget* parent = nullptr);

  QSplitter* split() const { return split_; }
  LibrarySidebar* sidebar() const { return sidebar_; }
  MeetingsPane* middle() const { return middle_; }
  LibraryDetailView* detail() const { return detail_; }
  MeetingActions* meetingActions() const { return actions_; }
  RecordingActivityStrip* strip() const { return strip_; }
  UndoBar* undoBar() const { return undoBar_; }

  // The content's controls in reading order: the sidebar, the middle list, the detail, then the bars below them.
  QList<QWidget*> tabStops() const;

  void setStripVisible(bool visible);
  void toggleSidebar();
  // A window narrower than the three panes' minimum widths (a small screen) folds the sidebar away, so
  // that the list and the detail keep theirs; the toolbar's button brings it back.
  void fitPanesTo(int width);

 private:
  void showSidebar(bool shown);

  RecordingController& recording_;
  TransferStatus& transferStatus_;
  MeetingActions* actions_;
  QSplitter* split_;
  QWidget* sidebarPane_;
  LibrarySidebar* sidebar_;
  MeetingsPane* middle_;
  LibraryDetailView* detail_;
  UndoBar* undoBar_;
  QPointer<RecordingActivityStrip> strip_;
};

}  // namespace minutari::app
