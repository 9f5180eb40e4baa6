#pragma once

#include "app/support/FilePath.h"
#include "app/window_capture/WindowCandidate.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace minutari::app {

class WindowCaptureSession;

// Records one window into an HEVC video file while a meeting is recorded. Lives on the GUI thread; the
// capture and the encoding run on threads of their own.
class WindowRecorder : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool recordingFlag READ recordingFlag NOTIFY recordingFlagChanged)

 public:
  // The error text when starting failed, none when the recording runs.
  using StartDone = std::function<void(std::optional<QString> error)>;
  // The finished file, none when nothing was recording or no usable file came out; and what stopped its
  // writing short, when something did.
  using StopDone = std::function<void(std::optional<FilePath> path, std::optional<QString> writeFailure)>;
  // Whether a start that waited for a stop is still to be made, asked right before it is.
  using StillWanted = std::function<bool()>;

  explicit WindowRecorder(QObject* parent = nullptr);
  ~WindowRecorder() override;

  // Starts recording the candidate's window into `path`, at the size of its frame now. A start made while
  // a stop is still finishing waits for that stop, and fails without touching `path` when by then it is no
  // longer wanted.
  void start(const WindowCandidate& candidate, const FilePath& path, StartDone done, StillWanted stillWanted = {});
  void stop(StopDone done);
  bool recordingFlag() const { return recordingFlag_; }
  // How often the running capture has read its window, and how many pictures it has written; 0 while none runs.
  int windowReads() const;
  int picturesWritten() const;

 Q_SIGNALS:
  void recordingFlagChanged(bool recording);

 private:
  std::optional<QString> startNow(const WindowCandidate& candidate, const FilePath& path);
  void setRecordingFlag(bool recording);

  std::unique_ptr<WindowCaptureSession> session_;
  FilePath outputPath_;
  bool recordingFlag_ = false;
  int stopsFinishing_ = 0;
  QList<std::function<void()>> afterStops_;
};

}  // namespace minutari::app
