#include "app/platform/x11/X11WindowList.h"

#include "app/platform/x11/XcbConnection.h"

#include <xcb/res.h>

#include <algorithm>

namespace minutari::app {

namespace {

// Client windows bottom to top, as the window manager stacks them.
QList<xcb_window_t> stackedClients(const XcbConnection& x) {
  const QList<quint32> stacking = x.cardinals(x.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
  if (!stacking.isEmpty()) return stacking;
  // Without an EWMH window manager: the mapped top-level windows that carry WM_STATE, or their child that
  // does when a window manager has framed them.
  QList<xcb_window_t> clients;
  const xcb_atom_t wmState = x.atom("WM_STATE");
  auto hasState = [&](xcb_window_t window) { return x.property(window, wmState, XCB_ATOM_ANY).has_value(); };
  auto children = [&](xcb_window_t parent) {
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return QList<xcb_window_t>();
    const xcb_window_t* list = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(list, list + xcb_query_tree_children_length(tree.get()));
  };
  for (xcb_window_t top : children(x.root())) {
    if (hasState(top)) {
      clients.append(top);
      continue;
    }
    const QList<xcb_window_t> inner = children(top);
    const auto client = std::ranges::find_if(inner, hasState);
    if (client != inner.end()) clients.append(*client);
  }
  return clients;
}

std::optional<QString> titleOf(const XcbConnection& x, xcb_window_t window) {
  if (auto name = x.property(window, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"))) return QString::fromUtf8(*name);
  if (auto name = x.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY)) return QString::fromLatin1(*name);
  return std::nullopt;
}

// From _NET_WM_PID, else from the X server's knowledge of the client (local clients only).
std::optional<qint64> pidOf(const XcbConnection& x, xcb_window_t window) {
  const QList<quint32> pid = x.cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
  if (!pid.isEmpty() && pid.first() != 0) return pid.first();
  xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  XcbReply<xcb_res_query_client_ids_reply_t> reply(
      xcb_res_query_client_ids_reply(x.get(), xcb_res_query_client_ids(x.get(), 1, &spec), nullptr));
  if (!reply) return std::nullopt;
  for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
    if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
        xcb_res_client_id_value_value_length(ids.data) == 1) {
      return *xcb_res_client_id_value_value(ids.data);
    }
  }
  return std::nullopt;
}

// Windows without a type are normal ones, as EWMH says for managed windows.
bool isNormal(const XcbConnection& x, xcb_window_t window) {
  const QList<quint32> types = x.cardinals(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
  return types.isEmpty() || types.contains(x.atom("_NET_WM_WINDOW_TYPE_NORMAL"));
}

bool isHidden(const XcbConnection& x, xcb_window_t window) {
  return x.cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(x.atom("_NET_WM_STATE_HIDDEN"));
}

}  // namespace

std::expected<QList<X11Window>, QString> listX11Windows() {
  auto opened = XcbConnection::open();
  if (!opened) return std::unexpected(opened.error());
  const XcbConnection& x = **opened;
  QList<X11Window> windows;
  QList<xcb_window_t> clients = stackedClients(x);
  std::ranges::reverse(clients);
  for (xcb_window_t window : clients) {
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    if (!attributes || !geometry || !isNormal(x, window)) continue;
    windows.append({window, titleOf(x, window), QSize(geometry->width, geometry->height),
                    attributes->map_state == XCB_MAP_STATE_VIEWABLE && !isHidden(x, window), pidOf(x, window)});
  }
  return windows;
}

QImage x11WindowIcon(quint32 window) {
  auto opened = XcbConnection::open();
  if (!opened) return {};
  const QList<quint32> icon = (*opened)->cardinals(window, "_NET_WM_ICON", XCB_ATOM_CARDINAL);
  if (icon.size() < 2) return {};
  const qint64 width = icon[0];
  const qint64 height = icon[1];
  if (width <= 0 || height <= 0 || width * height > icon.size() - 2) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = icon[2 + y * width + x];
  }
  return image;
}

}  // namespace minutari::app
