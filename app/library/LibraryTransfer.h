#pragma once

#include "app/library/TransferDialogs.h"
#include "app/library/TransferStatus.h"
#include "app/platform/filemanager/FileManagerReveal.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace minutari::app {

class LibraryModel;
class RecordingController;

// The three ways meetings move into and out of the library: a media file becomes a new meeting that is
// transcribed and selected; meetings are written into one ".mnut" bundle; a bundle's meetings are
// restored. Each asks for a file, shows its progress in `status()`, does the slow part on the pool and ends with an alert or, for an export, the file shown in the file manager.
class LibraryTransfer : public QObject {
  Q_OBJECT

 public:
  // `reveal` shows a written file; the desktop's file manager when none.
  LibraryTransfer(LibraryModel& model, RecordingController& recording, TransferDialogs& dialogs,
                  RevealFile reveal = {}, QObject* parent = nullptr);

  void importRecording();
  void exportBundle(const QStringList& ids);
  void importBundle();
  // What the running transfer is doing; single exports of a meeting's audio or video write it too.
  TransferStatus& status() { return status_; }
  // Shows a file an export wrote; where nothing on the desktop can, says where it is.
  void showExported(const QString& path);

 private:
  void finishRecordingImport(const QString& meetingID);
  void setStatus(std::optional<QString> text);

  LibraryModel& model_;
  RecordingController& recording_;
  TransferDialogs& dialogs_;
  RevealFile reveal_;
  TransferStatus status_;
};

}  // namespace minutari::app
