#pragma once

#include "app/platform/video/VideoFile.h"

#include <QImage>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace minutari::app {

// The window video of the loaded meeting, kept in step with the player: a thread of its own reads the
// player's clock, decodes the frame for that moment and publishes it; any number of views show it.
class MeetingVideo : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<double()>;

  MeetingVideo(std::unique_ptr<VideoFile> file, Clock clock, QObject* parent = nullptr);
  // Stops the thread before anything it uses goes.
  ~MeetingVideo() override;

  // The frame for the clock's last reading; empty until the first is decoded.
  QImage currentFrame() const;

 Q_SIGNALS:
  void frameChanged();

 private:
  void run();

  std::unique_ptr<VideoFile> file_;
  Clock clock_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  QImage frame_;
  std::thread thread_;
};

}  // namespace minutari::app
