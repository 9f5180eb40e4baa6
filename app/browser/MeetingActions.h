#pragma once

#include "app/browser/BrowserServices.h"
#include "app/browser/TextSheet.h"
#include "app/library/LibraryTypes.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
class QWidget;

namespace minutari::app {

class LibraryModel;
class LibraryTransfer;
class PendingRemoval;
class RecordingController;

// What the context menu of a meeting row does to that meeting: rename it, file it, queue it again,
// export its audio or video to a file, export it (or the whole multiple selection) as a bundle, delete it.
class MeetingActions : public QObject {
 public:
  MeetingActions(LibraryModel& model, PendingRemoval& removal, RecordingController& recording,
                 LibraryTransfer& transfer, const BrowserServices& services, QWidget* sheetParent);

  std::unique_ptr<QMenu> menu(const Meeting& meeting);

  void startRename(const Meeting& meeting);
  TextSheet* renameSheet() const { return renameSheet_; }
  void commitRename(const Meeting& meeting, const QString& input);

  // Asks first; what goes can be undone for a while (PendingRemoval). A live meeting is not deleted.
  void deleteMeeting(const Meeting& meeting);

  void exportMeeting(const Meeting& meeting);
  QStringList bundleExportIDs(const Meeting& meeting) const;
  QString bundleExportLabel(const Meeting& meeting) const;

 private:
  void queueAgain(const Meeting& meeting, bool summaryOnly);
  void finishExport(const QString& path, bool ok, const QString& message);

  LibraryModel& model_;
  PendingRemoval& removal_;
  QPointer<RecordingController> recording_;
  LibraryTransfer& transfer_;
  BrowserServices services_;
  QWidget* sheetParent_;
  QPointer<TextSheet> renameSheet_;
};

}  // namespace minutari::app
