#include "app/browser/MeetingFiling.h"

#include "app/core/CoreValues.h"
#include "app/library/LibraryModel.h"
#include "app/support/Logging.h"

namespace minutari::app {

bool moveMeetingToFolder(LibraryModel& model, const QString& meetingID, int64_t folderID) {
  const CoreOutcome outcome = takeResult(ffi::library_move_meeting_to_folder(meetingID.toStdString(), folderID));
  if (!outcome.ok) {
    qCWarning(lcLibraryModel).noquote() << QStringLiteral("library_move_meeting_to_folder failed: %1").arg(outcome.message);
    return false;
  }
  model.refreshMeetings();
  return true;
}

}  // namespace minutari::app
