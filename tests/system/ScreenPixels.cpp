#include "tests/system/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace minutari::system_test {

QImage screenPixels(const QRect& area) {
  // One connection for the test process, never closed: every look goes to the same display.
  static Display* const display = XOpenDisplay(nullptr);
  if (!display || area.isEmpty()) return {};
  const QRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
  const QRect shown = area.intersected(screen);
  if (shown.isEmpty()) return {};
  XImage* image = XGetImage(display, DefaultRootWindow(display), shown.x(), shown.y(), static_cast<unsigned>(shown.width()),
                            static_cast<unsigned>(shown.height()), AllPlanes, ZPixmap);
  if (!image) return {};
  // The test display's depth 24 comes as 32 bits a pixel, which is what RGB32 holds.
  const QImage pixels = image->bits_per_pixel == 32
                            ? QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                                     image->bytes_per_line, QImage::Format_RGB32)
                                  .copy()
                            : QImage();
  XDestroyImage(image);
  return pixels;
}

}  // namespace minutari::system_test
