#include "tests/system/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace minutari::system_test {

namespace {

// A window gone between two looks is no reason to end the test process, as Xlib's own handler would.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

Display* theDisplay() {
  static Display* const display = [] {
    XSetErrorHandler(ignoreError);
    return XOpenDisplay(nullptr);
  }();
  return display;
}

QRect wholeScreen() {
  Display* display = theDisplay();
  if (!display) return {};
  return QRect(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
}

QPoint pointerPosition() {
  Display* display = theDisplay();
  if (!display) return {-1, -1};
  Window root = 0;
  Window child = 0;
  int x = -1;
  int y = -1;
  int inWindowX = 0;
  int inWindowY = 0;
  unsigned int buttons = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &inWindowX, &inWindowY, &buttons)) return {-1, -1};
  return {x, y};
}

QImage screenPixels(const QRect& area) {
  Display* display = theDisplay();
  if (!display || area.isEmpty()) return {};
  const QRect shown = area.intersected(wholeScreen());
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
