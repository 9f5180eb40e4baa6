#pragma once

#include "app/platform/pulse/AudioDevices.h"
#include "app/system_audio/TapTarget.h"
#include "app/system_audio/SystemTrackTiming.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>

struct pa_stream;

namespace minutari::app {

class PulseConnection;
class SerialQueue;

// The sound the machine plays, as a stream of buffers: a record stream on the monitor of one output
// device, always 48000 Hz 16-bit stereo (the server converts), handed on as float samples, in fragments of
// about 20 ms.
// `activate` creates the stream corked, so a pre-armed tap costs nothing and delivers nothing; `run`
// uncorks it. The server never moves the stream to another source on its own: when the device or the
// server goes, the stream ends and whoever runs the tap decides where to go next (`reattach`), so the
// track never silently holds a microphone. The tap is owned by whoever holds it; the last holder's
// release invalidates it.
class SystemTap {
 public:
  static constexpr uint32_t sampleRate = 48000;
  static constexpr int channels = 2;

  // Interleaved samples of one fragment, valid only during the call, and when they reached this process.
  using Buffer = std::function<void(std::span<const float> samples, SystemTrackTiming::Instant arrivedAt)>;
  using InvalidationHandler = std::function<void(SystemTap&)>;
  // Called on the run queue when the server ends a running stream; `serverLost` tells a server that went
  // away from a device that did. Without one, the tap invalidates itself.
  using StreamLostHandler = std::function<void(bool serverLost)>;

  SystemTap();
  ~SystemTap();
  SystemTap(const SystemTap&) = delete;
  SystemTap& operator=(const SystemTap&) = delete;

  // `outputDevice` 0 means the default output device at this moment. Does nothing when already active.
  std::expected<void, QString> activate(const TapTarget& target, uint32_t outputDevice = 0);
  // Delivers every fragment to `onBuffer` on `queue` until the tap is invalidated.
  std::expected<void, QString> run(SerialQueue& queue, Buffer onBuffer, InvalidationHandler invalidation,
                                   StreamLostHandler onStreamLost = {});
  // Moves the running or armed stream to another output device's monitor: a new stream starts before the
  // old one ends, and its audio goes on from where the old one's ended, by when the server says each was
  // captured. On failure the tap keeps the device it had.
  std::expected<AudioOutputDevice, QString> moveTo(uint32_t outputDevice);
  // After the stream was lost: connects again when the server went away, and records the default output
  // device's monitor into the same delivery. On failure the tap stays without a stream; try again later.
  std::expected<AudioOutputDevice, QString> reattach();
  // Tears the stream down, then calls the invalidation handler once. Safe to call again, also from inside
  // the handler, which may release the tap.
  void invalidate();

  bool activated() const { return activated_; }
  const TapTarget& target() const { return target_; }
  // Read on any thread: a move changes it on the thread that moves the tap.
  uint32_t wrappedOutputDevice() const { return wrappedOutputDevice_.load(); }
  // The stream's name, "Mnut-SysTap-" and eight characters of a new UUID; empty before the first activation.
  const QString& streamName() const { return streamName_; }
  // Clears the handler without calling it, for a teardown that must not call back.
  void clearInvalidationHandler() { invalidationHandler_ = nullptr; }

  // Shared with the client thread's read callback.
  struct Delivery;

 private:
  std::expected<void, QString> openStream(uint32_t outputDevice);
  // On the open connection: a stream on the default output device's monitor.
  std::expected<AudioOutputDevice, QString> attachToDefault();
  // With the lock held: a stream on `device`'s monitor, ready, delivering when the tap runs; one that `joins`
  // a moved stream is read only once the caller has ended the old one.
  std::expected<pa_stream*, QString> connectStream(const OutputDeviceDetail& device, bool joins = false);
  void disconnectStream();
  void releaseStream();
  static void onStreamState(pa_stream* stream, void* userdata);

  std::unique_ptr<PulseConnection> connection_;
  pa_stream* stream_ = nullptr;
  std::shared_ptr<Delivery> delivery_;
  InvalidationHandler invalidationHandler_;
  bool activated_ = false;
  TapTarget target_;
  std::atomic<uint32_t> wrappedOutputDevice_ = 0;
  QString streamName_;
};

}  // namespace minutari::app
