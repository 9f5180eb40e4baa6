#include "app/player/MeetingVideo.h"

#include "app/support/GuiThread.h"

#include <chrono>

namespace minutari::app {

namespace {

// How often the clock is read: finer than any recorded frame rate.
constexpr std::chrono::milliseconds pollInterval{10};

}  // namespace

MeetingVideo::MeetingVideo(std::unique_ptr<VideoFile> file, Clock clock, QObject* parent)
    : QObject(parent), file_(std::move(file)), clock_(std::move(clock)), thread_([this] { run(); }) {}

MeetingVideo::~MeetingVideo() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

QImage MeetingVideo::currentFrame() const {
  const std::lock_guard lock(mutex_);
  return frame_;
}

void MeetingVideo::run() {
  qint64 shownKey = 0;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    const QImage image = file_->frameAt(clock_()).image;
    lock.lock();
    if (!image.isNull() && image.cacheKey() != shownKey) {
      shownKey = image.cacheKey();
      frame_ = image;
      postTo(this, [this] { Q_EMIT frameChanged(); });
    }
    wake_.wait_for(lock, pollInterval, [this] { return stopping_; });
  }
}

}  // namespace minutari::app
