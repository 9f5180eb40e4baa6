#include "app/browser/MeetingActions.h"

#include "app/browser/BrowserTexts.h"
#include "app/browser/MeetingFiling.h"
#include "app/browser/RemovalQuestions.h"
#include "app/browser/TextSheet.h"
#include "app/bridge/CoreValues.h"
#include "app/library/LibraryModel.h"
#include "app/library/LibraryTransfer.h"
#include "app/library/PendingRemoval.h"
#include "app/library/TextTrimming.h"
#include "app/recording/RecordingController.h"
#include "app/support/Logging.h"
#include "app/support/PoolJob.h"
#include "app/support/MenuText.h"

#include <QMenu>

namespace minutari::app {

namespace {

// Statuses under which the core is still writing the meeting's tracks.
bool isLive(const QString& status) {
  static const QStringList live{QStringLiteral("preparing"), QStringLiteral("recording"), QStringLiteral("stopping"),
                                QStringLiteral("finalizing")};
  return live.contains(status);
}

bool isDone(const Meeting& meeting) { return meeting.status == QLatin1String("done"); }

}  // namespace

MeetingActions::MeetingActions(LibraryModel& model, PendingRemoval& removal, RecordingController& recording,
                               LibraryTransfer& transfer, const BrowserServices& services, QWidget* sheetParent)
    : QObject(sheetParent),
      model_(model),
      removal_(removal),
      recording_(&recording),
      transfer_(transfer),
      services_(services),
      sheetParent_(sheetParent) {}

std::unique_ptr<QMenu> MeetingActions::menu(const Meeting& meeting) {
  auto menu = std::make_unique<QMenu>();
  const bool exporting = transfer_.status().exportStatus().has_value();
  menu->addAction(QStringLiteral("Rename…"), this, [this, meeting] { startRename(meeting); });

  QMenu* folders = menu->addMenu(QStringLiteral("Move to folder"));
  folders->addAction(QStringLiteral("None"), this, [this, id = meeting.id] { moveMeetingToFolder(model_, id, 0); });
  folders->addSeparator();
  for (const Folder& folder : model_.catalog().allFolders()) {
    folders->addAction(shownAsWritten(folder.name), this,
                       [this, id = meeting.id, folderID = folder.id] { moveMeetingToFolder(model_, id, folderID); });
  }

  menu->addAction(QStringLiteral("Re-transcribe"), this, [this, meeting] { queueAgain(meeting, false); })
      ->setEnabled(!isLive(meeting.status));
  menu->addAction(QStringLiteral("Re-summarize"), this, [this, meeting] { queueAgain(meeting, true); })
      ->setEnabled(isDone(meeting));
  menu->addAction(QStringLiteral("Export…"), this, [this, meeting] { exportMeeting(meeting); })
      ->setEnabled(isDone(meeting) && !exporting);
  menu->addAction(bundleExportLabel(meeting), this, [this, ids = bundleExportIDs(meeting)] {
        transfer_.exportBundle(ids);
      })->setEnabled(!exporting);
  menu->addSeparator();
  QAction* remove = menu->addAction(QStringLiteral("Delete"), this, [this, meeting] { deleteMeeting(meeting); });
  remove->setEnabled(!isLive(meeting.status));
  remove->setProperty("destructive", true);
  return menu;
}

void MeetingActions::deleteMeeting(const Meeting& meeting) {
  // A meeting still being recorded or saved has files in use; it can go once it is finished.
  if (isLive(meeting.status)) return;
  if (confirmMeetingRemoval(*services_.dialogs, meeting)) removal_.removeMeeting(meeting);
}

void MeetingActions::queueAgain(const Meeting& meeting, bool summaryOnly) {
  if (!summaryOnly && recording_) {
    // Through the controller, so that the detail follows the new run and says how it ended.
    recording_->processing().retryTranscription(meeting.id);
    return;
  }
  if (summaryOnly) {
    model_.selected().resummarize(meeting.id);
  } else {
    model_.list().retranscribe(meeting.id);
  }
  if (recording_ && !recording_->processing().isTranscribePolling()) recording_->processing().startTranscribePolling();
}

void MeetingActions::startRename(const Meeting& meeting) {
  if (model_.refusesEdit(QStringLiteral("“%1” was not renamed").arg(meeting.displayTitle()))) return;
  const QString initial = meeting.title.isEmpty() ? meeting.displayTitle() : meeting.title;
  renameSheet_ = openTextSheet(sheetParent_, {QStringLiteral("Rename meeting"), QStringLiteral("Title"),
                                              QStringLiteral("Rename"), 340, 280, false},
                               initial, [this, meeting](const QString& input) {
                                 commitRename(meeting, input);
                                 return true;
                               });
}

void MeetingActions::commitRename(const Meeting& meeting, const QString& input) {
  const QString name = trimSpacesAndTabs(input);
  if (!name.isEmpty()) model_.renameMeeting(meeting.id, name);
}

QStringList MeetingActions::bundleExportIDs(const Meeting& meeting) const {
  const QSet<QString>& selected = model_.list().selectedMeetingIDs();
  if (selected.contains(meeting.id) && selected.size() > 1) return QStringList(selected.cbegin(), selected.cend());
  return {meeting.id};
}

QString MeetingActions::bundleExportLabel(const Meeting& meeting) const {
  const qsizetype count = bundleExportIDs(meeting).size();
  return count < 2 ? QStringLiteral("Export for Transfer…") : QStringLiteral("Export %1 Meetings…").arg(count);
}

void MeetingActions::exportMeeting(const Meeting& meeting) {
  const bool mp4 = ffi::meeting_can_export_mp4(meeting.id.toStdString());
  const QString extension = mp4 ? QStringLiteral(".mp4") : QStringLiteral(".mp3");
  const QString base = browser::sanitizedFileName(meeting.displayTitle(), extension);
  const std::optional<QString> path = services_.chooseExportFile(base + extension, mp4);
  if (!path || path->isEmpty()) return;
  transfer_.status().setExportStatus(QStringLiteral("Exporting “%1”…").arg(base));
  runOnPool(
      this,
      [id = meeting.id.toStdString(), destination = FilePath(*path).toStdString(), mp4] {
        return takeResult(mp4 ? ffi::export_meeting_mp4(id, destination) : ffi::export_meeting_mp3(id, destination));
      },
      [this, path = *path](const CoreOutcome& outcome) { finishExport(path, outcome.ok, outcome.message); });
}

void MeetingActions::finishExport(const QString& path, bool ok, const QString& message) {
  transfer_.status().setExportStatus(std::nullopt);
  if (ok) {
    transfer_.showExported(path);
  } else {
    services_.dialogs->warn(QStringLiteral("Export failed"), message);
  }
}

}  // namespace minutari::app
