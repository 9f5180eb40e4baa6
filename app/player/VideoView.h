#pragma once

#include "app/player/MeetingVideo.h"

#include <QPointer>
#include <QWidget>

namespace minutari::app {

// Shows the frames of a meeting's video whole, at their own aspect ratio, on black with rounded corners;
// it takes whatever size its parent gives it.
class VideoView : public QWidget {
  Q_OBJECT

 public:
  explicit VideoView(QWidget* parent = nullptr);

  void setVideo(MeetingVideo* video);
  MeetingVideo* video() const { return video_; }

  // Where a frame of `frame` size lands inside `area`: as large as fits, centred.
  static QRectF fittedRect(QSizeF frame, const QRectF& area);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<MeetingVideo> video_;
  QMetaObject::Connection frames_;
};

}  // namespace minutari::app
