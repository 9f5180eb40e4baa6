#include "app/window_capture/WindowThumbnail.h"

#include "app/platform/x11/X11WindowGrabber.h"
#include "app/support/Logging.h"

#include <algorithm>

namespace minutari::app::WindowThumbnail {

namespace {

constexpr int width = 480;

std::expected<QImage, QString> grab(quint32 window) {
  auto grabber = X11WindowGrabber::open(window);
  if (!grabber) return std::unexpected(grabber.error());
  const auto picture = (*grabber)->grab();
  if (!picture) return std::unexpected(picture.error());
  if (!*picture) return std::unexpected(QStringLiteral("window %1 is not shown").arg(window));
  const GrabbedPicture& grabbed = **picture;
  return QImage(grabbed.bgra, grabbed.size.width(), grabbed.size.height(), grabbed.stride, QImage::Format_RGB32).copy();
}

}  // namespace

std::optional<QImage> capture(const WindowCandidate& candidate) {
  const auto image = grab(candidate.id);
  if (!image) {
    qCWarning(lcWindowPicker).noquote() << QStringLiteral("WindowPicker thumbnail failed: %1").arg(image.error());
    return std::nullopt;
  }
  const double frameWidth = std::max<double>(image->width(), 1);
  const int height = std::max(1, static_cast<int>(image->height() / frameWidth * width));
  return image->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace minutari::app::WindowThumbnail
