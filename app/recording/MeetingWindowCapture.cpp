#include "app/recording/MeetingWindowCapture.h"

#include "app/bridge/CoreValues.h"
#include "app/support/Logging.h"
#include "app/support/Published.h"
#include "app/support/UserDefaults.h"
#include "app/window_capture/WindowChoiceMemory.h"

#include <QPointer>

namespace minutari::app {

namespace {

void logSkipped(const QString& error) {
  qCWarning(lcRecordingController).noquote() << QStringLiteral("window capture skipped: %1").arg(error);
}

// An empty path: the meeting has no video. False when the library refused it.
bool storeWindowPath(const QString& meetingID, const FilePath& path) {
  return takeResult(ffi::library_set_window_path(meetingID.toStdString(), path.toStdString()),
                    u"library_set_window_path")
      .ok;
}

// The video is kept as far as it was written; the meeting's detail says why it ends early.
void noteVideoCutShort(const QString& meetingID, const QString& writeFailure) {
  const QString note = QStringLiteral("Window video ends early: it could not be written (%1)").arg(writeFailure);
  (void)takeResult(ffi::library_add_recording_note(meetingID.toStdString(), note.toStdString()), u"library_add_recording_note");
}

void logFailedByHand(const QString& error) {
  qCWarning(lcRecordingController).noquote() << QStringLiteral("window capture failed (%1)").arg(error);
}

}  // namespace

MeetingWindowCapture::MeetingWindowCapture(Services services, StillWanted stillWanted, QObject* parent)
    : QObject(parent), services_(std::move(services)), stillWanted_(std::move(stillWanted)) {
  if (!services_.presentPicker) {
    services_.presentPicker = [](const QList<WindowCandidate>& candidates, const QString& appName, WindowPicker::Done done) {
      WindowPicker::shared().present(candidates, appName, std::move(done));
    };
  }
  if (services_.defaults == nullptr) services_.defaults = &UserDefaults::standard();
}

void MeetingWindowCapture::startAutomatic(const QString& meetingID, const QString& bundleID, const QString& appName,
                                          const FilePath& path) {
  const auto candidates = candidateWindows(bundleID, services_.ownerOf);
  if (!candidates) return logSkipped(candidates.error());
  if (candidates->isEmpty()) return;
  if (candidates->size() == 1) return record(meetingID, candidates->first(), path, logSkipped);
  if (auto remembered = WindowChoiceMemory::match(*candidates, bundleID, *services_.defaults))
    return record(meetingID, *remembered, path, logSkipped);
  QPointer<MeetingWindowCapture> self(this);
  services_.presentPicker(*candidates, appName, [self, meetingID, bundleID, path](std::optional<WindowCandidate> chosen) {
    if (!self || !chosen) return;
    WindowChoiceMemory::remember(chosen->title, bundleID, *self->services_.defaults);
    self->record(meetingID, *chosen, path, logSkipped);
  });
}

std::optional<QString> MeetingWindowCapture::startByHand(const QString& meetingID, const FilePath& path) {
  if (isRecording()) return std::nullopt;
  const auto candidates = allCandidateWindows(services_.ownerOf);
  if (!candidates) {
    logFailedByHand(candidates.error());
    return QStringLiteral("The windows could not be listed: %1").arg(candidates.error());
  }
  if (candidates->isEmpty()) {
    return QStringLiteral("No window to capture: only a window with a title, on the screen and at least 320 × 240 "
                          "can be recorded.");
  }
  QPointer<MeetingWindowCapture> self(this);
  services_.presentPicker(*candidates, QString(), [self, meetingID, path](std::optional<WindowCandidate> chosen) {
    if (self && chosen) self->record(meetingID, *chosen, path, logFailedByHand);
  });
  return std::nullopt;
}

void MeetingWindowCapture::record(const QString& meetingID, const WindowCandidate& window, const FilePath& path,
                                  LogFailure logFailure) {
  if (!stillWanted_(meetingID)) return;
  QPointer<MeetingWindowCapture> self(this);
  // The recording may end while this start waits for a previous capture to finish; the recorder, and with
  // it the wait, ends with this object.
  const auto stillWanted = [this, meetingID] { return stillWanted_(meetingID); };
  recorder_.start(
      window, path,
      [self, meetingID, path, title = window.title, logFailure](std::optional<QString> error) {
        if (!self) return;
        if (error) return logFailure(*error);
        self->capturedMeetingID_ = meetingID;
        // Named by its meeting from the first frame on, so that a video cut short by a crash is kept with it.
        storeWindowPath(meetingID, path);
        if (self->stillWanted_(meetingID)) self->show(true, title);
      },
      stillWanted);
}

void MeetingWindowCapture::hideCapture() { show(false, QString()); }

void MeetingWindowCapture::show(bool active, const QString& title) {
  publish(this, windowCaptureActive_, active, &MeetingWindowCapture::windowCaptureChanged);
  publish(this, windowCaptureTitle_, title, &MeetingWindowCapture::windowCaptureChanged);
}

void MeetingWindowCapture::stop(bool keepVideo, bool diskFull) {
  if (!isRecording()) return;
  QPointer<MeetingWindowCapture> self(this);
  recorder_.stop([self, meetingID = capturedMeetingID_, keepVideo, diskFull](std::optional<FilePath> path,
                                                                          std::optional<QString> writeFailure) {
    if (!path || !keepVideo) {
      storeWindowPath(meetingID, FilePath());
      return;
    }
    // A recording stopped for a full disk says so already; its video ends there for the same reason.
    if (writeFailure && !diskFull) noteVideoCutShort(meetingID, *writeFailure);
    if (!storeWindowPath(meetingID, *path)) return;
    qCInfo(lcRecordingController).noquote() << QStringLiteral("window capture saved: %1").arg(path->shownFileName());
    if (self) Q_EMIT self->videoSaved(meetingID);
  });
}

}  // namespace minutari::app
