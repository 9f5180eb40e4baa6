#include "app/window_capture/WindowCaptureSession.h"

#include "app/platform/x11/X11WindowGrabber.h"
#include "app/support/Logging.h"
#include "app/window_capture/HevcFileWriter.h"
#include "app/window_capture/WindowRanking.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>

namespace minutari::app {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto frameInterval = std::chrono::milliseconds(100);

}  // namespace

std::expected<std::unique_ptr<WindowCaptureSession>, QString> WindowCaptureSession::start(
    std::unique_ptr<X11WindowGrabber> grabber, QSize pixels, const FilePath& path) {
  auto writer = HevcFileWriter::create(path, pixels, videoBitRate(pixels));
  if (!writer) return std::unexpected(QStringLiteral("Video writer failed: %1").arg(writer.error()));
  std::unique_ptr<WindowCaptureSession> session(new WindowCaptureSession(std::move(grabber), std::move(*writer)));
  session->capture_ = std::thread([raw = session.get()] { raw->captureLoop(); });
  return session;
}

WindowCaptureSession::WindowCaptureSession(std::unique_ptr<X11WindowGrabber> grabber,
                                           std::unique_ptr<HevcFileWriter> writer)
    : grabber_(std::move(grabber)), writer_(std::move(writer)) {}

WindowCaptureSession::~WindowCaptureSession() { stopCapture(); }

void WindowCaptureSession::stopCapture() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (capture_.joinable()) capture_.join();
}

FinishedVideo WindowCaptureSession::finish() {
  stopCapture();
  FinishedVideo finished;
  encoder_.runAndWait([&] {
    if (!writeFailure_) {
      if (const auto done = writer_->finish(); !done) {
        qCWarning(lcWindowRecorder).noquote() << QStringLiteral("WindowRecorder: finishWriting failed: %1").arg(done.error());
        writeFailure_ = done.error();
      }
    }
    // The whole fragments on disk play without the file's end, as after a crash: a video whose writing
    // failed is kept up to its last whole fragment.
    finished.kept = writer_->playable();
    if (!finished.kept) {
      qCInfo(lcWindowRecorder) << "WindowRecorder: no picture on disk, discarding";
      return;
    }
    if (writeFailure_) {
      qCWarning(lcWindowRecorder) << "WindowRecorder: video kept up to its last fragment written";
      finished.writeFailure = writeFailure_;
    }
  });
  return finished;
}

CaptureStatistics WindowCaptureSession::statistics() const { return {dropped_, encodeMicros_}; }

void WindowCaptureSession::captureLoop() {
  std::optional<Clock::time_point> first;
  auto next = Clock::now();
  std::unique_lock lock(mutex_);
  while (!wake_.wait_until(lock, next, [this] { return stopping_; })) {
    // A picture's time is the moment it was due, not when its read ended: reads take varying time, and only
    // the due moments are sure to lie a frame apart. After a slow read the schedule restarts from now, so
    // reads never come in a burst.
    const auto due = next;
    next = std::max(next + frameInterval, Clock::now());
    const auto grabbed = grabber_->grab();
    ++reads_;
    if (!grabbed) {
      qCWarning(lcWindowRecorder).noquote()
          << QStringLiteral("WindowRecorder: stream stopped with error: %1").arg(grabbed.error());
      return;
    }
    if (!*grabbed) continue;
    if (encoderBusy_.exchange(true)) {
      ++dropped_;
      continue;
    }
    if (!first) first = due;
    const GrabbedPicture& picture = **grabbed;
    QByteArray pixels(reinterpret_cast<const char*>(picture.bgra), qsizetype{picture.stride} * picture.size.height());
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(due - *first).count();
    encoder_.post([this, pixels = std::move(pixels), stride = picture.stride, size = picture.size, micros] {
      if (!writeFailure_) {
        const auto began = Clock::now();
        const auto written = writer_->write(reinterpret_cast<const uchar*>(pixels.constData()), stride, size, micros);
        encodeMicros_.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began).count());
        if (!written) {
          qCWarning(lcWindowRecorder).noquote() << QStringLiteral("WindowRecorder: frame not written: %1").arg(written.error());
          writeFailure_ = written.error();
        } else {
          ++written_;
        }
      }
      encoderBusy_ = false;
    });
  }
}

}  // namespace minutari::app
