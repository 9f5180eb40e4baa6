#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace minutari::app {

class MeetingVideo;
class UserDefaults;
class VideoView;

// The separate window the meeting video can be moved to. It keeps its place and size across runs under
// "MinutariVideoPopout" in the user's defaults (saved whenever it moves, resizes or closes), opens
// centred the first time, and is reused for every later pop-out: closing only hides it.
class VideoPopoutWindowController : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* geometryKey = "MinutariVideoPopout";

  explicit VideoPopoutWindowController(UserDefaults& defaults);
  ~VideoPopoutWindowController() override;

  // Shows the window with fresh content for `video`, in front.
  void show(MeetingVideo* video);
  // Closes the window as its close button does.
  void close();

  QWidget* window() const { return window_.get(); }
  VideoView* view() const;
  // Called whenever the window closes, however it was closed.
  std::function<void()> onClose;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void saveGeometry();

  UserDefaults& defaults_;
  std::unique_ptr<QWidget> window_;
};

}  // namespace minutari::app
