#include "tests/system/XEmbedTray.h"

#include "tests/system/ScreenPixels.h"
#include "tests/system/UserSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace minutari::system_test {
namespace {

// The windows under `window`, however deep, that `wanted` accepts; the first found.
std::optional<Window> findBelow(Display* display, Window window, const std::function<bool(Window)>& wanted) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (wanted(children[i])) found = children[i];
    else found = findBelow(display, children[i], wanted);
  }
  if (children) XFree(children);
  return found;
}

bool viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool ofClass(Display* display, Window window, const char* name, const char* windowClass) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  const bool same = hint.res_name && hint.res_class && QByteArray(hint.res_name) == name && QByteArray(hint.res_class) == windowClass;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return same;
}

std::optional<qint64> processOf(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) != Success) {
    return std::nullopt;
  }
  std::optional<qint64> pid;
  if (data && items == 1 && format == 32) pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// Where `window` shows on the screen: its size at its place translated to the root window.
std::optional<QRect> onScreen(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return std::nullopt;
  return QRect(x, y, attributes.width, attributes.height);
}

std::optional<Window> panelWindow(Display* display) {
  return findBelow(display, DefaultRootWindow(display),
                   [display](Window window) { return ofClass(display, window, "panel", "trayer") && viewable(display, window); });
}

}  // namespace

XEmbedTray::XEmbedTray(const QString& edge, const QString& align) {
  // Sized to its items, so it holds one end of its edge rather than the whole of it, and keeping its edge free
  // of other windows as panels do.
  process_.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), edge, QStringLiteral("--align"), align,
                                            QStringLiteral("--widthtype"), QStringLiteral("request"),
                                            QStringLiteral("--SetPartialStrut"), QStringLiteral("true")});
}

bool XEmbedTray::ready(int limitMs) const {
  Display* display = theDisplay();
  if (!display) return false;
  const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  return waitUntil([&] { return XGetSelectionOwner(display, selection) != None; }, limitMs);
}

std::optional<QRect> XEmbedTray::panel() const {
  Display* display = theDisplay();
  const auto window = display ? panelWindow(display) : std::nullopt;
  return window ? onScreen(display, *window) : std::nullopt;
}

std::optional<QRect> XEmbedTray::itemOf(qint64 pid) const {
  Display* display = theDisplay();
  const auto panel = display ? panelWindow(display) : std::nullopt;
  if (!panel) return std::nullopt;
  const auto item = findBelow(display, *panel, [&](Window window) {
    return processOf(display, window) == pid && viewable(display, window);
  });
  return item ? onScreen(display, *item) : std::nullopt;
}

}  // namespace minutari::system_test
