#include "app/library/LibraryTransfer.h"

#include "app/bridge/CoreValues.h"
#include "app/library/BundleName.h"
#include "app/library/LibraryModel.h"
#include "app/library/MediaImport.h"
#include "app/platform/filemanager/FileManagerReveal.h"
#include "app/recording/RecordingController.h"
#include "app/support/PoolJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <expected>

namespace minutari::app {

namespace {

// The new meeting's identifier, or what to tell the user.
std::expected<QString, QString> importMedia(const QString& path, const QString& title) {
  auto prepared = MediaImport::prepare(path);
  if (!prepared) return std::unexpected(prepared.error());
  const CoreOutcome imported = takeResult(ffi::import_recording(
      FilePath(prepared->wavPath).toStdString(), FilePath(prepared->videoPath.value_or(QString())).toStdString(), title.toStdString(),
      prepared->startedAt, prepared->durationSecs));
  // The core keeps copies of its own; the scratch files go whatever it answered.
  prepared->cleanup();
  if (!imported.ok) return std::unexpected(imported.message);
  return imported.message;
}

}  // namespace

LibraryTransfer::LibraryTransfer(LibraryModel& model, RecordingController& recording, TransferDialogs& dialogs,
                                 RevealFile reveal, QObject* parent)
    : QObject(parent),
      model_(model),
      recording_(recording),
      dialogs_(dialogs),
      reveal_(reveal ? std::move(reveal) : RevealFile([](const QString& path, RevealAnswer answer) {
        revealInFileManager(path, std::move(answer));
      })) {}

void LibraryTransfer::setStatus(std::optional<QString> text) { status_.setExportStatus(std::move(text)); }

void LibraryTransfer::importRecording() {
  const std::optional<QString> path = dialogs_.chooseRecording();
  if (!path) return;
  const QString title = QFileInfo(*path).completeBaseName();
  setStatus(QStringLiteral("Importing “%1”…").arg(title));
  runOnPool(this, [path = *path, title] { return importMedia(path, title); },
            [this](std::expected<QString, QString> imported) {
              setStatus(std::nullopt);
              if (!imported) {
                dialogs_.warn(QStringLiteral("Import failed"), imported.error());
                return;
              }
              finishRecordingImport(*imported);
            });
}

void LibraryTransfer::finishRecordingImport(const QString& meetingID) {
  const CoreOutcome queued = takeResult(ffi::transcribe_meeting(meetingID.toStdString()));
  if (!recording_.processing().isTranscribePolling()) recording_.processing().startTranscribePolling();
  model_.refreshMeetings();
  model_.selectMeeting(meetingID);
  // The meeting is in the library either way; the user learns why it will not be transcribed.
  if (!queued.ok) dialogs_.warn(QStringLiteral("Transcription not started"), queued.message);
}

void LibraryTransfer::exportBundle(const QStringList& ids) {
  if (ids.isEmpty()) {
    dialogs_.warn(QStringLiteral("Nothing selected"), QStringLiteral("Select one or more meetings to export."));
    return;
  }
  const std::optional<QString> destination =
      dialogs_.chooseBundleDestination(defaultBundleName(ids, model_.list().meetings()));
  if (!destination) return;
  setStatus(ids.size() == 1 ? QStringLiteral("Exporting meeting…") : QStringLiteral("Exporting %1 meetings…").arg(ids.size()));
  runOnPool(
      this,
      [joined = ids.join(QLatin1Char('\n')), destination = *destination] {
        return takeResult(ffi::export_meetings_bundle(joined.toStdString(), FilePath(destination).toStdString()));
      },
      [this, destination = *destination](const CoreOutcome& exported) {
        setStatus(std::nullopt);
        if (!exported.ok) {
          dialogs_.warn(QStringLiteral("Export failed"), exported.message);
          return;
        }
        showExported(destination);
      });
}

void LibraryTransfer::showExported(const QString& path) {
  reveal_(path, [self = QPointer(this), path](bool shown) {
    if (shown || !self) return;
    const QFileInfo file(path);
    self->dialogs_.inform(QStringLiteral("Export saved"),
                          QStringLiteral("“%1” was saved in %2, but no file manager could show that folder.")
                              .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
  });
}

void LibraryTransfer::importBundle() {
  const std::optional<QString> path = dialogs_.chooseBundle();
  if (!path) return;
  setStatus(QStringLiteral("Importing meetings…"));
  runOnPool(
      this, [path = *path] { return takeResult(ffi::import_meetings_bundle(FilePath(path).toStdString())); },
      [this](const CoreOutcome& imported) {
        setStatus(std::nullopt);
        if (!imported.ok) {
          dialogs_.warn(QStringLiteral("Import failed"), imported.message);
          return;
        }
        const qlonglong restored = imported.message.toLongLong();
        model_.catalog().refreshAllFolders();
        model_.catalog().refreshAllTags();
        model_.catalog().refreshBookmarkFolders();
        model_.refreshMeetings();
        dialogs_.inform(QStringLiteral("Import complete"),
                        QStringLiteral("Restored %1 %2.")
                            .arg(restored)
                            .arg(restored == 1 ? QStringLiteral("meeting") : QStringLiteral("meetings")));
      });
}

}  // namespace minutari::app
