#include "app/recording/TrackSaving.h"

#include "app/bridge/CoreRecords.h"
#include "app/support/GuiThread.h"
#include "app/support/Logging.h"

#include <QPointer>
#include <QThreadPool>

#include <future>

namespace minutari::app {

void saveTracks(QObject* receiver, const QString& meetingID, const FilePath& micPCM, const FilePath& sysPCM,
                bool transcribe, TrackSaving steps) {
  // One job, in sequence; its steps reach the GUI thread in the order they were posted.
  QPointer<QObject> guard(receiver);
  QThreadPool::globalInstance()->start([guard, meetingID, micPCM, sysPCM, transcribe, steps = std::move(steps)] {
    const auto onGuiThread = [guard](auto step) {
      if (guard) postTo(guard.data(), std::move(step));
    };
    const auto fail = [&](const QString& message) { onGuiThread([failed = steps.failed, message] { failed(message); }); };
    // The two tracks are encoded at once, so that saving takes about one track's time.
    auto micConversion = std::async(std::launch::async, [micPCM] {
      return takePathResult(ffi::recording_convert_opus_track(micPCM.toStdString()), u"recording_convert_opus_track");
    });
    const auto sys = takePathResult(ffi::recording_convert_opus_track(sysPCM.toStdString()), u"recording_convert_opus_track");
    onGuiThread([progress = steps.progress] { progress(0.5F); });
    const auto mic = micConversion.get();
    if (!mic) return fail(mic.error());
    if (!sys) return fail(sys.error());
    onGuiThread([progress = steps.progress] { progress(1.0F); });
    const SavedTracks saved =
        takeRecord(ffi::recording_finalize_meeting(utf8(meetingID), mic->toStdString(), sys->toStdString(), transcribe));
    if (!saved.outcome.ok) return fail(saved.outcome.message);
    // A track the core did not name keeps the name it was converted under.
    const FilePath finalMic = saved.micPath.isEmpty() ? *mic : saved.micPath;
    const FilePath finalSys = saved.sysPath.isEmpty() ? *sys : saved.sysPath;
    for (const FilePath& raw : {micPCM, sysPCM}) {
      // Kept, the raw track only costs space; the meeting is saved either way.
      if (!raw.remove())
        qCWarning(lcRecordingController).noquote() << QStringLiteral("raw track not removed: %1").arg(raw.shown());
    }
    onGuiThread([done = steps.saved, finalMic, finalSys] { done(finalMic, finalSys); });
  });
}

}  // namespace minutari::app
