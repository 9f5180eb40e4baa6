#include "app/window_capture/WindowPicker.h"
#include "tests/app/screenshots/Screenshots.h"

#include <QPainter>

namespace minutari::app {

namespace {

// A window's still picture: its colour, and a bar where its title bar is.
QImage stillOf(const QColor& colour) {
  QImage image(480, 270, QImage::Format_RGB32);
  image.fill(colour);
  QPainter painter(&image);
  painter.fillRect(QRect(0, 0, 480, 24), colour.darker(160));
  return image;
}

}  // namespace

Scene windowPickerScene() {
  auto picker = std::make_shared<WindowPicker>(
      [](const WindowCandidate& candidate) {
        // The third window's picture never comes: its card keeps the progress indicator.
        if (candidate.id == 13) return std::optional<QImage>();
        return std::optional(stillOf(candidate.id == 11 ? QColor(0x2d, 0x6c, 0xdf) : QColor(0x3c, 0x9a, 0x5f)));
      },
      [](const WindowCandidate&) { return stillOf(QColor(0x2d, 0x6c, 0xdf)).scaled(32, 32); });
  picker->present({{11, QStringLiteral("Weekly planning — Zoom Meeting"), QSizeF(1280, 720), QStringLiteral("us.zoom.xos")},
                   {12, QStringLiteral("Chat"), QSizeF(800, 600), QStringLiteral("us.zoom.xos")},
                   {13, QStringLiteral("A very long window title that cannot fit into one card of the grid at all"),
                    QSizeF(1920, 1080), QStringLiteral("us.zoom.xos")}},
                  QStringLiteral("Zoom"), [](std::optional<WindowCandidate>) {});
  return {picker.get(), picker};
}

}  // namespace minutari::app
