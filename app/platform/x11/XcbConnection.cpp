#include "app/platform/x11/XcbConnection.h"

#include <QList>

#include <cstring>

namespace minutari::app {

std::expected<std::unique_ptr<XcbConnection>, QString> XcbConnection::open() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return std::unexpected(QStringLiteral("Cannot connect to the X display \"%1\".")
                               .arg(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  return std::unique_ptr<XcbConnection>(new XcbConnection(connection, screens.data->root, screenNumber));
}

XcbConnection::~XcbConnection() { xcb_disconnect(connection_); }

xcb_atom_t XcbConnection::atom(const char* name) const {
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<QByteArray> XcbConnection::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
  // Large enough for a window icon of 256 × 256 pixels.
  constexpr uint32_t maxWords = 1 << 20;
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, property, type, 0, maxWords), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return QByteArray(bytes, xcb_get_property_value_length(reply.get()));
}

QList<quint32> XcbConnection::cardinals(xcb_window_t window, const char* property, xcb_atom_t type) const {
  QList<quint32> values;
  const std::optional<QByteArray> bytes = this->property(window, atom(property), type);
  // An empty property leaves no buffer to copy into.
  if (!bytes || bytes->size() < 4) return values;
  values.resize(bytes->size() / 4);
  std::memcpy(values.data(), bytes->constData(), values.size() * 4);
  return values;
}

}  // namespace minutari::app
