#include "app/platform/pulse/DefaultOutputWatcher.h"

#include "app/platform/pulse/AudioDevices.h"
#include "app/platform/pulse/PulseConnection.h"
#include "app/support/GuiThread.h"

#include <pulse/pulseaudio.h>

#include <QPointer>
#include <QTimer>

namespace minutari::app {

namespace {

// Fire and forget: the answer comes through the callback; a request the context refused has none.
void release(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

}  // namespace

// Runs on the client thread: every server or sink event asks for the default sink again, and the answer
// goes to the watcher on its own thread.
struct DefaultOutputWatcher::Listener {
  PulseConnection connection;
  QPointer<DefaultOutputWatcher> watcher;

  void query() {
    release(pa_context_get_server_info(connection.context(), &Listener::onServerInfo, this));
  }

  static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* userdata) {
    static_cast<Listener*>(userdata)->query();
  }

  static void onServerInfo(pa_context* context, const pa_server_info* info, void* userdata) {
    auto* self = static_cast<Listener*>(userdata);
    if (info == nullptr || info->default_sink_name == nullptr) return self->post(0);
    release(pa_context_get_sink_info_by_name(context, info->default_sink_name, &Listener::onSink, self));
  }

  static void onSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* self = static_cast<Listener*>(userdata);
    if (eol < 0) return self->post(0);
    if (eol == 0 && info != nullptr) self->post(deviceIDOfSink(info->index));
  }

  void post(uint32_t device) {
    if (!watcher) return;
    postTo(watcher.data(), [watcher = watcher, device] { watcher->apply(device); });
  }
};

DefaultOutputWatcher::DefaultOutputWatcher(QObject* parent) : QObject(parent) { listen(); }

// A server that cannot be reached, or that went away (the user restarted PipeWire or PulseAudio to mend their
// sound), is tried again: the watcher lives as long as a recording, which must go on following the default
// output on the server that came back.
void DefaultOutputWatcher::listen() {
  auto listener = std::make_unique<Listener>();
  listener->watcher = this;
  if (!listener->connection.connect(connectTimeout)) {
    QTimer::singleShot(retryInterval, this, &DefaultOutputWatcher::listen);
    return;
  }
  {
    PulseConnection::Lock lock(listener->connection);
    pa_context* context = listener->connection.context();
    pa_context_set_subscribe_callback(context, &Listener::onEvent, listener.get());
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK);
    release(pa_context_subscribe(context, mask, nullptr, nullptr));
    listener->connection.onLost([watcher = QPointer(this)] {
      if (watcher) postTo(watcher.data(), [watcher] { watcher->lose(); });
    });
  }
  listener_ = std::move(listener);
  const auto device = AudioDevices::defaultOutput();
  apply(device ? device->id : 0);
}

void DefaultOutputWatcher::lose() {
  listener_.reset();
  apply(0);
  QTimer::singleShot(retryInterval, this, &DefaultOutputWatcher::listen);
}

DefaultOutputWatcher::~DefaultOutputWatcher() = default;

void DefaultOutputWatcher::apply(uint32_t device) {
  if (device == defaultOutput_) return;
  defaultOutput_ = device;
  Q_EMIT defaultOutputChanged(device);
}

}  // namespace minutari::app
