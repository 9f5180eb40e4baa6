// A plain X11 window of a given title and size, for the window capture tests:
//   app_window_probe TITLE WIDTH HEIGHT [--no-pid] [--pid=PID] [--unmapped] [--icon] [--animate] [--raise]
// --no-pid leaves out _NET_WM_PID; --pid=PID names another process as the window's owner, as a meeting
// application whose sound comes from a process other than the one that draws its window; --raise asks the
// window manager, as a pager would, to bring the window to the front (its focus-stealing prevention may
// otherwise place it below the window of a test running beside); --unmapped never shows the window; --icon
// gives it a 2 × 1 icon, one opaque red and one opaque blue pixel; --animate repaints it in a new colour 30
// times a second. It prints its window id once the window is made and runs until it is killed.
#include "tests/support/work.hpp"

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const char* title = argv[1];
  const auto width = static_cast<uint16_t>(std::atoi(argv[2]));
  const auto height = static_cast<uint16_t>(std::atoi(argv[3]));
  bool withPid = true;
  bool animate = false;
  bool mapped = true;
  bool icon = false;
  bool raise = false;
  uint32_t pid = static_cast<uint32_t>(getpid());
  for (int i = 4; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with("--pid=")) pid = static_cast<uint32_t>(std::atoi(argv[i] + 6));
    withPid = withPid && std::string_view(argv[i]) != "--no-pid";
    mapped = mapped && std::string_view(argv[i]) != "--unmapped";
    icon = icon || std::string_view(argv[i]) == "--icon";
    animate = animate || std::string_view(argv[i]) == "--animate";
    raise = raise || std::string_view(argv[i]) == "--raise";
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  const uint32_t background[] = {screen->white_pixel};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, background);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_NAME"),
                      atom(connection, "UTF8_STRING"), 8, static_cast<uint32_t>(std::strlen(title)), title);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(std::strlen(title)), title);
  if (withPid) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
  }
  if (icon) {
    const uint32_t pixels[] = {2, 1, 0xffff0000u, 0xff0000ffu};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_ICON"),
                        XCB_ATOM_CARDINAL, 32, 4, pixels);
  }
  if (mapped) xcb_map_window(connection, window);
  if (mapped && raise) {
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = window;
    activate.type = atom(connection, "_NET_ACTIVE_WINDOW");
    activate.data.data32[0] = 2;  // source indication: a pager, which window managers obey
    activate.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&activate));
  }
  xcb_flush(connection);
  std::printf("%u\n", window);
  std::fflush(stdout);
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, window, 0, nullptr);
  for (uint32_t frame = 0;; ++frame) {
    if (animate) {
      const uint32_t colour[] = {(frame * 0x0a1f37u) & 0xffffffu};
      xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, colour);
      const xcb_rectangle_t band{0, static_cast<int16_t>((frame * 7) % height), width, static_cast<uint16_t>(height / 4)};
      xcb_poly_fill_rectangle(connection, window, gc, 1, &band);
      xcb_flush(connection);
    }
    if (xcb_connection_has_error(connection) != 0) return 1;
    minutari::test::take_time(std::chrono::milliseconds(33));
  }
}
