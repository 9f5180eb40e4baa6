#include "app/window_capture/WindowRecorder.h"

#include "app/platform/x11/X11WindowGrabber.h"
#include "app/support/Logging.h"
#include "app/support/PoolJob.h"
#include "app/window_capture/WindowCaptureSession.h"
#include "app/window_capture/WindowListing.h"
#include "app/window_capture/WindowRanking.h"

namespace minutari::app {

WindowRecorder::WindowRecorder(QObject* parent) : QObject(parent) {}

WindowRecorder::~WindowRecorder() = default;

void WindowRecorder::start(const WindowCandidate& candidate, const FilePath& path, StartDone done,
                           StillWanted stillWanted) {
  if (stopsFinishing_ > 0) {
    afterStops_.append([this, candidate, path, done = std::move(done), stillWanted = std::move(stillWanted)] {
      if (stillWanted && !stillWanted()) return done(QStringLiteral("Window recording no longer wanted."));
      done(startNow(candidate, path));
    });
    return;
  }
  done(startNow(candidate, path));
}

std::optional<QString> WindowRecorder::startNow(const WindowCandidate& candidate, const FilePath& path) {
  if (session_) return QStringLiteral("Window recording already in progress.");
  auto grabber = X11WindowGrabber::open(candidate.id);
  if (!grabber) return grabber.error();
  const auto frame = (*grabber)->size();
  if (!frame) return frame.error();
  const QSize pixels = videoPixelSize(QSizeF(*frame) / devicePixelRatio());
  (void)path.remove();
  auto session = WindowCaptureSession::start(std::move(*grabber), pixels, path);
  if (!session) {
    (void)path.remove();
    return session.error();
  }
  session_ = std::move(*session);
  outputPath_ = path;
  setRecordingFlag(true);
  qCInfo(lcWindowRecorder).noquote() << QStringLiteral("WindowRecorder: capturing '%1' (%2x%3) → %4")
                                            .arg(candidate.title.isEmpty() ? QStringLiteral("?") : candidate.title)
                                            .arg(pixels.width())
                                            .arg(pixels.height())
                                            .arg(path.shownFileName());
  return std::nullopt;
}

int WindowRecorder::windowReads() const { return session_ ? session_->windowReads() : 0; }

int WindowRecorder::picturesWritten() const { return session_ ? session_->picturesWritten() : 0; }

void WindowRecorder::stop(StopDone done) {
  if (!session_) {
    done(std::nullopt, std::nullopt);
    return;
  }
  setRecordingFlag(false);
  ++stopsFinishing_;
  std::shared_ptr<WindowCaptureSession> session = std::move(session_);
  const FilePath path = std::exchange(outputPath_, FilePath());
  runOnPool(
      this, [session] { return session->finish(); },
      [this, path, done = std::move(done)](const FinishedVideo& finished) {
        if (finished.kept) {
          qCInfo(lcWindowRecorder).noquote() << QStringLiteral("WindowRecorder: finalized %1").arg(path.shownFileName());
        } else {
          (void)path.remove();
        }
        --stopsFinishing_;
        done(finished.kept ? std::optional(path) : std::nullopt, finished.writeFailure);
        if (stopsFinishing_ == 0) {
          for (const auto& start : std::exchange(afterStops_, {})) start();
        }
      });
}

void WindowRecorder::setRecordingFlag(bool recording) {
  if (recordingFlag_ == recording) return;
  recordingFlag_ = recording;
  Q_EMIT recordingFlagChanged(recording);
}

}  // namespace minutari::app
