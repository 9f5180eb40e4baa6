#include "app/platform/x11/XEmbedTrayWatch.h"

#include <QByteArray>

#include <xcb/xfixes.h>

namespace minutari::app {

XEmbedTrayWatch::XEmbedTrayWatch(QObject* parent) : QObject(parent) {
  auto opened = XcbConnection::open();
  if (!opened) return;
  xcb_connection_t* x = (*opened)->get();
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(x, &xcb_xfixes_id);
  if (!xfixes || !xfixes->present) return;
  // XFixes answers nothing else on a connection that has not told it the version it speaks.
  XcbReply<xcb_xfixes_query_version_reply_t> version(
      xcb_xfixes_query_version_reply(x, xcb_xfixes_query_version(x, 1, 0), nullptr));
  if (!version) return;
  connection_ = std::move(*opened);
  ownerChanged_ = static_cast<uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
  selection_ = connection_->atom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(connection_->screenNumber())).constData());
  xcb_xfixes_select_selection_input(x, connection_->root(), selection_, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
  xcb_flush(x);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &XEmbedTrayWatch::readEvents);
}

XEmbedTrayWatch::~XEmbedTrayWatch() = default;

bool XEmbedTrayWatch::trayRuns() const {
  if (!connection_) return false;
  xcb_connection_t* x = connection_->get();
  XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection_), nullptr));
  return owner && owner->owner != XCB_NONE;
}

// Waiting for a reply reads the events that came before it into the connection's queue, where the socket no
// longer shows them: every wake-up takes the whole queue.
void XEmbedTrayWatch::readEvents() {
  bool started = false;
  while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_->get())}) {
    if ((event->response_type & 0x7f) != ownerChanged_) continue;
    const auto* change = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
    if (change->selection == selection_ && change->owner != XCB_NONE) started = true;
  }
  if (xcb_connection_has_error(connection_->get()) != 0) notifier_->setEnabled(false);
  if (started) Q_EMIT trayStarted();
}

}  // namespace minutari::app
