#pragma once

#include <QSize>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace minutari::app {

class XcbConnection;

// One BGRA picture of a window; valid until the next grab.
struct GrabbedPicture {
  const uchar* bgra = nullptr;
  int stride = 0;
  QSize size;
};

// Reads the pictures of one window through Composite (so covered parts read right) and MIT-SHM.
class X11WindowGrabber {
 public:
  static std::expected<std::unique_ptr<X11WindowGrabber>, QString> open(quint32 window);
  ~X11WindowGrabber();
  X11WindowGrabber(const X11WindowGrabber&) = delete;
  X11WindowGrabber& operator=(const X11WindowGrabber&) = delete;

  // The window's current size in pixels; an error when the window is gone or its size cannot be read.
  std::expected<QSize, QString> size() const;
  // The window's picture, none while it is unmapped or the server refused this one read; an error when the
  // window is gone or the display connection was lost.
  std::expected<std::optional<GrabbedPicture>, QString> grab();

 private:
  X11WindowGrabber(std::unique_ptr<XcbConnection> connection, quint32 window);
  // None when the server refused the read for another reason than the window being gone.
  std::expected<std::optional<QSize>, QString> currentSize() const;
  bool reserve(qsizetype bytes);
  void releaseSegment();

  std::unique_ptr<XcbConnection> x_;
  quint32 window_;
  quint32 segment_ = 0;
  int shmId_ = -1;
  uchar* memory_ = nullptr;
  qsizetype capacity_ = 0;
};

}  // namespace minutari::app
