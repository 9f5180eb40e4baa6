#include "app/player/VideoView.h"

#include "app/player/MeetingVideo.h"

#include <QPainter>
#include <QPainterPath>

namespace minutari::app {

namespace {

constexpr double cornerRadius = 6;

}  // namespace

VideoView::VideoView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void VideoView::setVideo(MeetingVideo* video) {
  if (video == video_) return;
  disconnect(frames_);
  video_ = video;
  if (video != nullptr) frames_ = connect(video, &MeetingVideo::frameChanged, this, qOverload<>(&QWidget::update));
  update();
}

QRectF VideoView::fittedRect(QSizeF frame, const QRectF& area) {
  if (frame.isEmpty() || area.isEmpty()) return {};
  const QSizeF fitted = frame.scaled(area.size(), Qt::KeepAspectRatio);
  return {area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

void VideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.setClipPath(shape);
  painter.fillRect(rect(), Qt::black);
  if (video_ == nullptr) return;
  const QImage frame = video_->currentFrame();
  if (!frame.isNull()) painter.drawImage(fittedRect(frame.size(), QRectF(rect())), frame);
}

}  // namespace minutari::app
