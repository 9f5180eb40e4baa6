#include "app/player/VideoPopoutWindowController.h"

#include "app/player/VideoView.h"
#include "app/support/ScreenFit.h"
#include "app/support/UserDefaults.h"

#include <QEvent>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

constexpr QSize initialSize{720, 460};
constexpr QSize minimumSize{320, 200};

}  // namespace

VideoPopoutWindowController::VideoPopoutWindowController(UserDefaults& defaults)
    : defaults_(defaults), window_(std::make_unique<QWidget>()) {
  window_->setWindowTitle(QStringLiteral("Meeting Video"));
  window_->setMinimumSize(minimumSize);
  window_->resize(initialSize);
  auto palette = window_->palette();
  palette.setColor(QPalette::Window, Qt::black);
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  const QRect saved = defaults_.value(QLatin1StringView(geometryKey)).toRect();
  const QRect frame = saved.isValid() ? saved : QRect(QPoint(), initialSize);
  const QRect available = availableGeometryAround(frame);
  window_->setGeometry(saved.isValid() ? fittedFrame(saved, available) : centredFrame(initialSize, available));
  window_->installEventFilter(this);
}

VideoPopoutWindowController::~VideoPopoutWindowController() { window_->removeEventFilter(this); }

void VideoPopoutWindowController::show(MeetingVideo* video) {
  auto* layout = window_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  auto* view = new VideoView(window_.get());
  view->setMinimumSize(minimumSize);
  view->setVideo(video);
  layout->addWidget(view);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void VideoPopoutWindowController::close() { window_->close(); }

VideoView* VideoPopoutWindowController::view() const { return window_->findChild<VideoView*>(); }

bool VideoPopoutWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.get()) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        if (window_->isVisible()) saveGeometry();
        break;
      case QEvent::Close:
        saveGeometry();
        if (onClose) onClose();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void VideoPopoutWindowController::saveGeometry() {
  defaults_.setValue(QLatin1StringView(geometryKey), window_->geometry());
}

}  // namespace minutari::app
