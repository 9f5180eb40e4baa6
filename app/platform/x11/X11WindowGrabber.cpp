#include "app/platform/x11/X11WindowGrabber.h"

#include "app/platform/x11/XcbConnection.h"

#include <xcb/composite.h>
#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace minutari::app {

std::expected<std::unique_ptr<X11WindowGrabber>, QString> X11WindowGrabber::open(quint32 window) {
  auto connection = XcbConnection::open();
  if (!connection) return std::unexpected(connection.error());
  xcb_connection_t* c = (*connection)->get();
  XcbReply<xcb_composite_query_version_reply_t> composite(
      xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 2), nullptr));
  if (!composite) return std::unexpected(QStringLiteral("the X server has no Composite extension"));
  XcbReply<xcb_shm_query_version_reply_t> shm(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
  if (!shm) return std::unexpected(QStringLiteral("the X server has no MIT-SHM extension"));
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
  if (error != nullptr) {
    const int code = error->error_code;
    std::free(error);
    return std::unexpected(QStringLiteral("window %1 cannot be captured (X error %2)").arg(window).arg(code));
  }
  return std::unique_ptr<X11WindowGrabber>(new X11WindowGrabber(std::move(*connection), window));
}

X11WindowGrabber::X11WindowGrabber(std::unique_ptr<XcbConnection> connection, quint32 window)
    : x_(std::move(connection)), window_(window) {}

X11WindowGrabber::~X11WindowGrabber() {
  xcb_composite_unredirect_window(x_->get(), window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  releaseSegment();
  xcb_flush(x_->get());
}

std::expected<std::optional<QSize>, QString> X11WindowGrabber::currentSize() const {
  xcb_generic_error_t* error = nullptr;
  XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(x_->get(), xcb_get_geometry(x_->get(), window_), &error));
  if (geometry) return QSize(geometry->width, geometry->height);
  if (xcb_connection_has_error(x_->get()) != 0) {
    return std::unexpected(QStringLiteral("the connection to the X display was lost"));
  }
  const int code = error != nullptr ? error->error_code : 0;
  std::free(error);
  // Only the server saying the window no longer exists ends a capture; any other refusal (a busy server, a
  // request that raced a reconfiguration) costs one picture, not the meeting's video.
  if (code == XCB_WINDOW || code == XCB_DRAWABLE) return std::unexpected(QStringLiteral("window %1 is gone").arg(window_));
  return std::nullopt;
}

std::expected<QSize, QString> X11WindowGrabber::size() const {
  const auto current = currentSize();
  if (!current) return std::unexpected(current.error());
  if (!*current) return std::unexpected(QStringLiteral("the size of window %1 could not be read").arg(window_));
  return **current;
}

std::expected<std::optional<GrabbedPicture>, QString> X11WindowGrabber::grab() {
  const auto measured = currentSize();
  if (!measured) return std::unexpected(measured.error());
  if (!*measured) return std::nullopt;
  const QSize* current = &**measured;
  xcb_connection_t* c = x_->get();
  // The window's own off-screen pixmap; naming it fails while the window is unmapped.
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_generic_error_t* error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window_, pixmap));
  if (error != nullptr) {
    std::free(error);
    return std::nullopt;
  }
  std::optional<GrabbedPicture> picture;
  const qsizetype bytes = qsizetype{current->width()} * current->height() * 4;
  if (reserve(bytes)) {
    // A refused read (the window resized since its size was read) is taken here rather than left to pile
    // up in the connection's event queue for as long as the capture runs.
    xcb_generic_error_t* refused = nullptr;
    XcbReply<xcb_shm_get_image_reply_t> image(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, pixmap, 0, 0, static_cast<uint16_t>(current->width()),
                          static_cast<uint16_t>(current->height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        &refused));
    std::free(refused);
    if (image && image->depth >= 24) picture = GrabbedPicture{memory_, current->width() * 4, *current};
  }
  xcb_free_pixmap(c, pixmap);
  return picture;
}

bool X11WindowGrabber::reserve(qsizetype bytes) {
  if (bytes <= capacity_) return true;
  releaseSegment();
  shmId_ = shmget(IPC_PRIVATE, static_cast<size_t>(bytes), IPC_CREAT | 0600);
  if (shmId_ < 0) return false;
  void* memory = shmat(shmId_, nullptr, 0);
  // Marked for removal at once, so the segment goes with the last detach whatever happens.
  shmctl(shmId_, IPC_RMID, nullptr);
  if (memory == reinterpret_cast<void*>(-1)) return false;
  memory_ = static_cast<uchar*>(memory);
  segment_ = xcb_generate_id(x_->get());
  xcb_generic_error_t* error = xcb_request_check(x_->get(), xcb_shm_attach_checked(x_->get(), segment_, shmId_, 0));
  if (error != nullptr) {
    std::free(error);
    shmdt(memory_);
    memory_ = nullptr;
    segment_ = 0;
    return false;
  }
  capacity_ = bytes;
  return true;
}

void X11WindowGrabber::releaseSegment() {
  if (memory_ == nullptr) return;
  xcb_shm_detach(x_->get(), segment_);
  shmdt(memory_);
  memory_ = nullptr;
  segment_ = 0;
  capacity_ = 0;
}

}  // namespace minutari::app
