#pragma once

#include "app/support/SerialQueue.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <thread>

namespace minutari::app {

class HevcFileWriter;
class X11WindowGrabber;

// One running capture of a window into a video file: a capture thread reads the window at most 10 times
// a second and hands each complete picture to the encoder queue, dropping it while the encoder is busy.
class WindowCaptureSession {
 public:
  static std::expected<std::unique_ptr<WindowCaptureSession>, QString> start(
      std::unique_ptr<X11WindowGrabber> grabber, QSize pixels, const QString& path);
  ~WindowCaptureSession();
  WindowCaptureSession(const WindowCaptureSession&) = delete;
  WindowCaptureSession& operator=(const WindowCaptureSession&) = delete;

  // Ends the capture and finishes the file; false when no picture was written or finishing failed.
  // Blocks until the encoder is done, so it runs off the GUI thread.
  bool finish();
  int framesDropped() const { return dropped_; }

 private:
  WindowCaptureSession(std::unique_ptr<X11WindowGrabber> grabber, std::unique_ptr<HevcFileWriter> writer);
  void captureLoop();
  void stopCapture();

  std::unique_ptr<X11WindowGrabber> grabber_;
  std::shared_ptr<HevcFileWriter> writer_;
  SerialQueue encoder_{QStringLiteral("WindowRecorder.encoder")};
  std::atomic<bool> encoderBusy_ = false;
  std::atomic<bool> writeFailed_ = false;
  std::atomic<int> dropped_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread capture_;
};

}  // namespace minutari::app
