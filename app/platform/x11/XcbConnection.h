#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <expected>
#include <memory>
#include <optional>

namespace minutari::app {

// One connection to the X display named by DISPLAY, with the atoms the window code reads.
class XcbConnection {
 public:
  static std::expected<std::unique_ptr<XcbConnection>, QString> open();
  ~XcbConnection();
  XcbConnection(const XcbConnection&) = delete;
  XcbConnection& operator=(const XcbConnection&) = delete;

  xcb_connection_t* get() const { return connection_; }
  xcb_window_t root() const { return root_; }
  // The number of the display's screen that DISPLAY names.
  int screenNumber() const { return screenNumber_; }
  xcb_atom_t atom(const char* name) const;

  // The property's raw bytes, or none when the window lacks it or is gone.
  std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
  // The property as a list of 32-bit values (CARDINAL, WINDOW, ATOM lists).
  QList<quint32> cardinals(xcb_window_t window, const char* property, xcb_atom_t type) const;

 private:
  XcbConnection(xcb_connection_t* connection, xcb_window_t root, int screenNumber)
      : connection_(connection), root_(root), screenNumber_(screenNumber) {}

  xcb_connection_t* connection_;
  xcb_window_t root_;
  int screenNumber_;
};

// Frees what XCB replies hand out.
struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <class Reply>
using XcbReply = std::unique_ptr<Reply, FreeDeleter>;

}  // namespace minutari::app
