#include "app/platform/pulse/DefaultOutputWatcher.h"

#include "app/platform/pulse/AudioDevices.h"
#include "app/platform/pulse/PulseConnection.h"
#include "app/support/GuiThread.h"
#include "app/support/PoolJob.h"

#include <pulse/pulseaudio.h>

#include <QPointer>

#include <utility>

namespace minutari::app {

// Runs on the client thread: every server or sink event has the watcher read the default output again.
struct DefaultOutputWatcher::Listener {
  PulseConnection connection;
  QPointer<DefaultOutputWatcher> watcher;

  static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* userdata) {
    auto* self = static_cast<Listener*>(userdata);
    if (!self->watcher) return;
    postTo(self->watcher.data(), [watcher = self->watcher] { watcher->readDefault(); });
  }
};

// Besides the server's events, the default is read again now and then: a change the server never announces
// (see readDefault) is followed all the same.
DefaultOutputWatcher::DefaultOutputWatcher(QObject* parent) : QObject(parent) {
  recheck_.setInterval(recheckInterval);
  connect(&recheck_, &QTimer::timeout, this, &DefaultOutputWatcher::readDefault);
  listen();
}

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
    if (auto* operation = pa_context_subscribe(context, mask, nullptr, nullptr)) pa_operation_unref(operation);
    listener->connection.onLost([watcher = QPointer(this)] {
      if (watcher) postTo(watcher.data(), [watcher] { watcher->lose(); });
    });
  }
  listener_ = std::move(listener);
  apply(readDefaultOutput());
  recheck_.start();
}

uint32_t DefaultOutputWatcher::readDefaultOutput() {
  const auto device = AudioDevices::defaultOutput();
  return device ? device->id : 0;
}

// Each read is on a connection of its own, made for it, and one at a time, so that a late answer never
// overrides a newer one. The listener's connection only says when to read: PipeWire's PulseAudio server
// has been seen to keep a long-lived client's default output at the old device, and to send that client
// no change of it, after the user chose another; a client connected afterwards is told the new one.
void DefaultOutputWatcher::readDefault() {
  if (reading_) {
    readAgain_ = true;
    return;
  }
  reading_ = true;
  runOnPool(this, &DefaultOutputWatcher::readDefaultOutput, [this](uint32_t device) {
    reading_ = false;
    apply(device);
    if (std::exchange(readAgain_, false)) readDefault();
  });
}

void DefaultOutputWatcher::lose() {
  listener_.reset();
  recheck_.stop();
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
