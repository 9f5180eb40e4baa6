#include "app/recording/RecordingRecovery.h"

#include "app/bridge/CoreRecords.h"
#include "app/support/Logging.h"
#include "app/support/PoolJob.h"

namespace minutari::app {

RecordingRecovery::RecordingRecovery(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

QString RecordingRecovery::statusText(qsizetype remaining) {
  if (remaining <= 1) return QStringLiteral("Recovering an interrupted recording…");
  return QStringLiteral("Recovering %1 interrupted recordings…").arg(remaining);
}

void RecordingRecovery::start() {
  if (running_) return;
  running_ = true;
  runOnPool(
      this, [] { return takeTexts(ffi::recording_unfinished_meetings()); },
      [this](QStringList meetings) {
        if (!meetings.isEmpty())
          qCInfo(lcRecordingController).noquote() << QStringLiteral("recovering %1 unfinished recording(s)").arg(meetings.size());
        waiting_ = std::move(meetings);
        recoverNext();
      });
}

void RecordingRecovery::recoverNext() {
  if (waiting_.isEmpty()) {
    services_.showStatus(std::nullopt);
    running_ = false;
    Q_EMIT finished();
    return;
  }
  services_.showStatus(statusText(waiting_.size()));
  const QString meetingID = waiting_.takeFirst();
  runOnPool(
      this,
      [meetingID, transcribe = services_.transcribe] {
        return logRefusal(takeRecord(ffi::recording_recover_meeting(meetingID.toStdString(), transcribe)).outcome,
                          QStringLiteral("recording_recover_meeting(%1)").arg(meetingID));
      },
      [this, meetingID](const CoreOutcome& outcome) {
        if (outcome.ok) {
          qCInfo(lcRecordingController).noquote() << QStringLiteral("recovered recording %1").arg(meetingID);
          services_.recovered(meetingID);
        }
        recoverNext();
      });
}

}  // namespace minutari::app
