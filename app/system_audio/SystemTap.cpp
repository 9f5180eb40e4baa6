#include "app/system_audio/SystemTap.h"

#include "app/platform/pulse/PulseConnection.h"
#include "app/platform/pulse/SinkQueries.h"
#include "app/support/Logging.h"
#include "app/support/SerialQueue.h"

#include <QUuid>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace minutari::app {

// What the client thread hands to the queue: it outlives the stream while fragments are still queued,
// and `open` turns late ones away once the tap is gone.
struct SystemTap::Delivery {
  SerialQueue* queue = nullptr;
  Buffer onBuffer;
  // Runs on the queue when the server ends the stream.
  std::function<void(bool serverLost)> onLost;
  std::atomic<bool> open{true};
  // On the client thread only. The stream that took over from a moved one has yet to be joined to it.
  bool joining = false;
  // Where the audio of the last read ended, by when the server says it was captured.
  std::optional<SystemTrackTiming::Instant> capturedUntil;
  // Frames of the joining stream still to leave out: the old stream had already recorded their time.
  uint64_t overlapLeft = 0;
};

namespace {

constexpr uint32_t fragmentMs = 20;
// A longer time between the old stream's audio and the new one's is a gap the track's clock fills and notes,
// as it does every stall.
constexpr std::chrono::seconds longestJoinedGap{1};

using Seconds = std::chrono::duration<double>;

std::expected<OutputDeviceDetail, QString> resolveDevice(PulseConnection& connection, uint32_t outputDevice) {
  if (outputDevice != 0) return pulse::sinkByIndex(connection, sinkIndexOfDevice(outputDevice));
  auto name = pulse::defaultSinkName(connection);
  if (!name) return std::unexpected(name.error());
  if (name->isEmpty()) return std::unexpected(QStringLiteral("no default output device"));
  return pulse::sinkByName(connection, *name);
}

// When the first of the samples the stream is about to hand over was captured, as the server tells it.
std::optional<SystemTrackTiming::Instant> capturedAt(pa_stream* stream, SystemTrackTiming::Instant now) {
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) != 0) return std::nullopt;
  const auto ago = std::chrono::duration_cast<SystemTrackTiming::Instant>(std::chrono::microseconds(latency));
  return negative != 0 ? now + ago : now - ago;
}

SystemTrackTiming::Instant framesLong(std::size_t frames) {
  return std::chrono::duration_cast<SystemTrackTiming::Instant>(Seconds(static_cast<double>(frames) / SystemTap::sampleRate));
}

// The first read of a stream that took over from a moved one goes on from where the old stream's audio ended:
// the time between them becomes silence, and what the old one had already recorded is left out. Without it,
// every move left the far side a few hundredths of a second away from the microphone for the rest of the call.
void join(SystemTap::Delivery& delivery, std::optional<SystemTrackTiming::Instant> capturedFrom, std::vector<float>& samples) {
  if (std::exchange(delivery.joining, false)) {
    if (!capturedFrom || !delivery.capturedUntil) {
      qCWarning(lcSystemTap) << "the moved tap's streams cannot be joined: the server told no capture time";
    } else {
      const auto gap = *capturedFrom - *delivery.capturedUntil;
      const auto frames = std::llround(Seconds(gap).count() * SystemTap::sampleRate);
      qCInfo(lcSystemTap).noquote()
          << QStringLiteral("the moved tap's new stream begins %1 ms %2 the old one's audio ended")
                 .arg(std::abs(frames) * 1000 / SystemTap::sampleRate)
                 .arg(frames < 0 ? QStringLiteral("before") : QStringLiteral("after"));
      if (frames < 0) delivery.overlapLeft = static_cast<uint64_t>(-frames);
      else if (gap < longestJoinedGap) samples.insert(samples.begin(), static_cast<std::size_t>(frames) * SystemTap::channels, 0.0F);
    }
  }
  const auto left = std::min<std::size_t>(delivery.overlapLeft, samples.size() / SystemTap::channels);
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(left * SystemTap::channels));
  delivery.overlapLeft -= left;
}

void onReadable(pa_stream* stream, size_t, void* userdata) {
  auto delivery = *static_cast<std::shared_ptr<SystemTap::Delivery>*>(userdata);
  const void* data = nullptr;
  size_t bytes = 0;
  while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
    // A hole (no data) carries nothing to record.
    if (data != nullptr) {
      // Stamped here, not on the queue: a burst the server sends after a stall must read as one.
      const auto arrivedAt = SystemTrackTiming::now();
      const auto capturedFrom = capturedAt(stream, arrivedAt);
      const std::span<const int16_t> received(static_cast<const int16_t*>(data), bytes / sizeof(int16_t));
      std::vector<float> samples(received.size());
      std::ranges::transform(received, samples.begin(), [](int16_t sample) { return sample / 32767.0F; });
      join(*delivery, capturedFrom, samples);
      delivery->capturedUntil.reset();
      if (capturedFrom) delivery->capturedUntil = *capturedFrom + framesLong(received.size() / SystemTap::channels);
      if (!samples.empty()) {
        delivery->queue->post([delivery, samples = std::move(samples), arrivedAt] {
          if (delivery->open.load()) delivery->onBuffer(samples, arrivedAt);
        });
      }
    }
    pa_stream_drop(stream);
  }
}

// The server's answer to a request that only succeeds or fails.
struct Acknowledgement {
  PulseConnection* connection;
  bool succeeded = false;

  std::expected<void, QString> outcome(const char* call) const {
    if (succeeded) return {};
    return std::unexpected(connection->failure(call));
  }
  static void onStream(pa_stream*, int success, void* userdata) { acknowledge(success, userdata); }
  static void onContext(pa_context*, int success, void* userdata) { acknowledge(success, userdata); }
  static void acknowledge(int success, void* userdata) {
    auto* self = static_cast<Acknowledgement*>(userdata);
    self->succeeded = success != 0;
    self->connection->signal();
  }
};

}  // namespace

SystemTap::SystemTap() = default;

SystemTap::~SystemTap() { invalidate(); }

std::expected<void, QString> SystemTap::activate(const TapTarget& target, uint32_t outputDevice) {
  if (activated_) return {};
  if (!target.isAllOutput()) return std::unexpected(QStringLiteral("only all system output can be tapped here"));
  target_ = target;
  connection_ = std::make_unique<PulseConnection>();
  auto opened = connection_->connect();
  if (opened) opened = openStream(outputDevice);
  if (!opened) {
    releaseStream();
    return opened;
  }
  activated_ = true;
  return {};
}

std::expected<void, QString> SystemTap::openStream(uint32_t outputDevice) {
  PulseConnection::Lock lock(*connection_);
  auto device = resolveDevice(*connection_, outputDevice);
  if (!device) return std::unexpected(device.error());
  streamName_ = QStringLiteral("Mnut-SysTap-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
  auto stream = connectStream(*device);
  if (!stream) return std::unexpected(stream.error());
  stream_ = *stream;
  return {};
}

std::expected<pa_stream*, QString> SystemTap::connectStream(const OutputDeviceDetail& device, bool joins) {
  qCInfo(lcSystemTap).noquote() << QStringLiteral("Tap wraps output device #%1 '%2' virtual=%3")
                                       .arg(device.device.id)
                                       .arg(device.device.name)
                                       .arg(device.device.isVirtual ? 1 : 0);
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, streamName_.toUtf8().constData());
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
  // 16-bit, not float: PulseAudio keeps at most 4 MiB of a record stream the client has not read and drops the
  // rest unannounced, so after a stall of the server or of the app this format loses half as much of the call
  // (about 22 s are kept instead of 11 s).
  const pa_sample_spec spec{.format = PA_SAMPLE_S16NE, .rate = sampleRate, .channels = channels};
  pa_stream* stream = pa_stream_new_with_proplist(connection_->context(), streamName_.toUtf8().constData(), &spec,
                                                  nullptr, properties);
  pa_proplist_free(properties);
  if (stream == nullptr) return std::unexpected(connection_->failure("pa_stream_new_with_proplist"));

  pa_stream_set_state_callback(stream, &SystemTap::onStreamState, this);
  if (delivery_ && !joins) pa_stream_set_read_callback(stream, &onReadable, &delivery_);
  const auto fragmentBytes = static_cast<uint32_t>(pa_usec_to_bytes(fragmentMs * PA_USEC_PER_MSEC, &spec));
  const pa_buffer_attr attributes{.maxlength = static_cast<uint32_t>(-1), .tlength = static_cast<uint32_t>(-1),
                                  .prebuf = static_cast<uint32_t>(-1), .minreq = static_cast<uint32_t>(-1),
                                  .fragsize = fragmentBytes};
  const QByteArray monitor = device.monitorSource.toUtf8();
  // Without DONT_MOVE the server would carry the stream to the default source, a microphone, when the
  // output device goes away. A running tap starts delivering at once; an armed one waits for `run`.
  // The server's timing, kept up to date, tells when each read was captured, which a move's join needs.
  auto flags = PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING;
  if (!delivery_) flags |= PA_STREAM_START_CORKED;
  auto connected = pa_stream_connect_record(stream, monitor.constData(), &attributes,
                                            static_cast<pa_stream_flags_t>(flags)) < 0
                       ? std::unexpected(connection_->failure("pa_stream_connect_record"))
                       : connection_->waitUntilReady(stream, "pa_stream_connect_record");
  if (!connected) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    return std::unexpected(connected.error());
  }
  wrappedOutputDevice_ = device.device.id;
  // What the server granted, which it may not have taken from the request: the audio it still holds when it
  // goes away is lost.
  if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream)) {
    qCInfo(lcSystemTap).noquote() << QStringLiteral("tap stream: fragments of %1 ms, up to %2 ms held")
                                         .arg(pa_bytes_to_usec(granted->fragsize, &spec) / PA_USEC_PER_MSEC)
                                         .arg(pa_bytes_to_usec(granted->maxlength, &spec) / PA_USEC_PER_MSEC);
  }
  qCInfo(lcSystemTap).noquote() << QStringLiteral("Created tap stream %1 target=%2 on %3")
                                       .arg(streamName_, target_.label(), device.monitorSource);
  return stream;
}

std::expected<void, QString> SystemTap::run(SerialQueue& queue, Buffer onBuffer, InvalidationHandler invalidation,
                                            StreamLostHandler onStreamLost) {
  if (!activated_) return std::unexpected(QStringLiteral("SystemTap.run called while inactive"));
  invalidationHandler_ = std::move(invalidation);
  auto delivery = std::make_shared<Delivery>();
  delivery->queue = &queue;
  delivery->onBuffer = std::move(onBuffer);
  delivery->onLost = [this, onStreamLost = std::move(onStreamLost)](bool serverLost) {
    if (onStreamLost) return onStreamLost(serverLost);
    invalidate();
  };
  std::expected<void, QString> started;
  {
    PulseConnection::Lock lock(*connection_);
    delivery_ = std::move(delivery);
    pa_stream_set_read_callback(stream_, &onReadable, &delivery_);
    Acknowledgement acknowledged{connection_.get()};
    started = connection_->wait(pa_stream_cork(stream_, 0, &Acknowledgement::onStream, &acknowledged), "pa_stream_cork");
    if (started) started = acknowledged.outcome("pa_stream_cork");
  }
  if (!started) {
    invalidationHandler_ = nullptr;
    releaseStream();
    activated_ = false;
  }
  return started;
}

std::expected<AudioOutputDevice, QString> SystemTap::moveTo(uint32_t outputDevice) {
  if (!activated_ || stream_ == nullptr) return std::unexpected(QStringLiteral("SystemTap.moveTo called while inactive"));
  PulseConnection::Lock lock(*connection_);
  auto device = pulse::sinkByIndex(*connection_, sinkIndexOfDevice(outputDevice));
  if (!device) return std::unexpected(device.error());
  auto next = connectStream(*device, true);
  if (!next) return std::unexpected(next.error());
  disconnectStream();
  stream_ = *next;
  // Only now: a read of the new stream may not come before the old stream's last.
  if (delivery_) {
    delivery_->joining = true;
    pa_stream_set_read_callback(stream_, &onReadable, &delivery_);
  }
  return device->device;
}

std::expected<AudioOutputDevice, QString> SystemTap::reattach() {
  if (!activated_) return std::unexpected(QStringLiteral("SystemTap.reattach called while inactive"));
  disconnectStream();
  const bool connected = connection_ && connection_->context() != nullptr &&
                         pa_context_get_state(connection_->context()) == PA_CONTEXT_READY;
  if (!connected) {
    connection_ = std::make_unique<PulseConnection>();
    if (auto opened = connection_->connect(); !opened) return std::unexpected(opened.error());
  }
  auto attached = attachToDefault();
  // A client of PipeWire's PulseAudio server that connected while the server was still starting can be shown
  // no device for as long as it stays connected, where PulseAudio shows each device as it comes: the next
  // attempt asks on a new connection.
  if (!attached) connection_.reset();
  return attached;
}

std::expected<AudioOutputDevice, QString> SystemTap::attachToDefault() {
  PulseConnection::Lock lock(*connection_);
  auto device = resolveDevice(*connection_, 0);
  if (!device) return std::unexpected(device.error());
  // A stream after a loss has nothing to join: the clock fills and notes the time the loss cost.
  if (delivery_) delivery_->joining = false;
  auto stream = connectStream(*device);
  if (!stream) return std::unexpected(stream.error());
  stream_ = *stream;
  return device->device;
}

void SystemTap::onStreamState(pa_stream* stream, void* userdata) {
  auto* self = static_cast<SystemTap*>(userdata);
  self->connection_->signal();
  const auto state = pa_stream_get_state(stream);
  // A running stream that the server ends (it quit, or the device went with the stream) delivers nothing
  // more: whoever runs the tap hears of it on its queue. A stream still being connected is not the tap's
  // yet; its failure is the connecting call's.
  if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && self->delivery_ && stream == self->stream_) {
    const bool serverLost = pa_context_get_state(self->connection_->context()) != PA_CONTEXT_READY;
    auto delivery = self->delivery_;
    delivery->queue->post([delivery, serverLost] {
      if (delivery->open.load()) delivery->onLost(serverLost);
    });
  }
}

void SystemTap::invalidate() {
  if (!activated_) return;
  auto handler = std::exchange(invalidationHandler_, nullptr);
  releaseStream();
  activated_ = false;
  // Last: the handler may let go of the last reference to this tap.
  if (handler) handler(*this);
}

void SystemTap::disconnectStream() {
  if (stream_ == nullptr) return;
  PulseConnection::Lock lock(*connection_);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void SystemTap::releaseStream() {
  if (delivery_) delivery_->open = false;
  disconnectStream();
  // Ends the client thread: no callback runs after this.
  connection_.reset();
  delivery_.reset();
}

}  // namespace minutari::app
