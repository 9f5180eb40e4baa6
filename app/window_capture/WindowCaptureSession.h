#pragma once

#include "app/support/FilePath.h"
#include "app/support/SerialQueue.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace minutari::app {

// How a capture went, for measuring it.
struct CaptureStatistics {
  int dropped = 0;                   // complete pictures dropped while the encoder was busy
  std::vector<qint64> encodeMicros;  // the time each written picture took to scale and encode
};

// How a capture's video ended: whether a file is kept, and what stopped its writing short when something did.
struct FinishedVideo {
  bool kept = false;
  std::optional<QString> writeFailure;
};

class HevcFileWriter;
class X11WindowGrabber;

// One running capture of a window into a video file: a capture thread reads the window at most 10 times
// a second and hands each complete picture to the encoder queue, dropping it while the encoder is busy.
class WindowCaptureSession {
 public:
  static std::expected<std::unique_ptr<WindowCaptureSession>, QString> start(
      std::unique_ptr<X11WindowGrabber> grabber, QSize pixels, const FilePath& path);
  ~WindowCaptureSession();
  WindowCaptureSession(const WindowCaptureSession&) = delete;
  WindowCaptureSession& operator=(const WindowCaptureSession&) = delete;

  // Ends the capture and finishes the file; none is kept when it plays no picture. A file whose writing
  // failed is kept up to its last whole fragment, with the failure.
  // Blocks until the encoder is done, so it runs off the GUI thread.
  FinishedVideo finish();
  // Complete once `finish` has returned.
  CaptureStatistics statistics() const;
  // How often the window has been read so far, and how many of its pictures the encoder has taken.
  int windowReads() const { return reads_; }
  int picturesWritten() const { return written_; }

 private:
  WindowCaptureSession(std::unique_ptr<X11WindowGrabber> grabber, std::unique_ptr<HevcFileWriter> writer);
  void captureLoop();
  void stopCapture();

  std::unique_ptr<X11WindowGrabber> grabber_;
  std::shared_ptr<HevcFileWriter> writer_;
  SerialQueue encoder_{QStringLiteral("WindowRecorder.encoder")};
  std::atomic<bool> encoderBusy_ = false;
  // What stopped the writing, after which no picture is written; on the encoder queue only.
  std::optional<QString> writeFailure_;
  std::atomic<int> dropped_ = 0;
  std::atomic<int> reads_ = 0;
  std::atomic<int> written_ = 0;
  std::vector<qint64> encodeMicros_;  // on the encoder queue only
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread capture_;
};

}  // namespace minutari::app
