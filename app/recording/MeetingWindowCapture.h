#pragma once

#include "app/window_capture/WindowCandidate.h"
#include "app/window_capture/WindowListing.h"
#include "app/window_capture/WindowPicker.h"
#include "app/window_capture/WindowRecorder.h"

#include <QObject>
#include <QString>

#include <functional>

namespace minutari::app {

class UserDefaults;

// The window video of a recording: chooses the window (by itself, from the remembered choice or through
// the picker), records it, and stores the finished video with the meeting it was started for. A capture
// starts, also after a wait for the picker or for a previous stop, only while its recording still wants it.
// Publishes whether a capture is shown as running, and its window's title.
class MeetingWindowCapture : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool windowCaptureActive READ windowCaptureActive NOTIFY windowCaptureChanged)
  Q_PROPERTY(QString windowCaptureTitle READ windowCaptureTitle NOTIFY windowCaptureChanged)

 public:
  using PresentPicker =
      std::function<void(const QList<WindowCandidate>& candidates, const QString& appName, WindowPicker::Done done)>;
  struct Services {
    // The application identifier of a window's process, as the meeting detector names applications.
    OwnerIdentifier ownerOf = windowOwnerOf;
    // The shared picker unless a test answers instead.
    PresentPicker presentPicker;
    // The standard defaults unless given.
    UserDefaults* defaults = nullptr;
  };
  // Whether the recording of that meeting is still preparing or recording.
  using StillWanted = std::function<bool(const QString& meetingID)>;

  MeetingWindowCapture(Services services, StillWanted stillWanted, QObject* parent = nullptr);

  // The meeting application's window, for a recording the detector started.
  void startAutomatic(const QString& meetingID, const QString& bundleID, const QString& appName, const FilePath& path);
  // Any titled window, always through the picker, for a capture the user asked for. When no picker opens,
  // what the user is told: that no window can be recorded, or why the windows could not be listed.
  std::optional<QString> startByHand(const QString& meetingID, const FilePath& path);
  // Ends the capture; with `keepVideo` the finished video is stored with the meeting it was recorded for,
  // and a video whose writing failed is noted in that meeting's detail, unless `diskFull` stopped the
  // recording: its reason says so already.
  void stop(bool keepVideo, bool diskFull = false);
  bool isRecording() const { return recorder_.recordingFlag(); }
  // The views stop showing a capture from now on, ahead of its `stop`.
  void hideCapture();

  bool windowCaptureActive() const { return windowCaptureActive_; }
  QString windowCaptureTitle() const { return windowCaptureTitle_; }
  const WindowRecorder& recorder() const { return recorder_; }

 Q_SIGNALS:
  void windowCaptureChanged();
  // A finished video, and what the meeting's detail says of it, are stored with its meeting.
  void videoSaved(const QString& meetingID);

 private:
  using LogFailure = void (*)(const QString& error);
  void record(const QString& meetingID, const WindowCandidate& window, const FilePath& path, LogFailure logFailure);
  void show(bool active, const QString& title);

  Services services_;
  StillWanted stillWanted_;
  WindowRecorder recorder_;
  QString capturedMeetingID_;
  bool windowCaptureActive_ = false;
  QString windowCaptureTitle_;
};

}  // namespace minutari::app
