#include "app/system_audio/SystemAudioRecorder.h"

#include "app/support/GuiThread.h"
#include "app/support/Logging.h"

#include <QPointer>

#include <cmath>
#include <thread>
#include <vector>

namespace minutari::app {

SystemAudioRecorder::SystemAudioRecorder(QObject* parent)
    : QObject(parent),
      toFile_{.audio = [this](std::span<const float> samples) { writeAudio(samples); },
              .silence = [this](uint64_t atFrame, uint64_t frames, bool missed) { writeSilence(atFrame, frames, missed); }} {}

SystemAudioRecorder::~SystemAudioRecorder() { stop(); }

std::expected<void, QString> SystemAudioRecorder::start(const FilePath& path, const TapTarget& target,
                                                        uint32_t outputDevice, FirstBuffer onFirstBuffer,
                                                        std::shared_ptr<SystemTap> preActivatedTap) {
  if (recording_.load()) return std::unexpected(QStringLiteral("SystemAudioRecorder.start called while already recording"));
  queue_.runAndWait([&] {
    firstBufferFired_ = false;
    timing_.begin();
    onFirstBuffer_ = std::move(onFirstBuffer);
    moveAfterStart_ = 0;
  });
  auto started = beginCapture(path, target, preActivatedTap, outputDevice);
  if (started || !preActivatedTap) return started;
  qCCritical(lcSystemAudioRecorder).noquote() << QStringLiteral("pre-armed tap start failed (%1); retrying fresh").arg(started.error());
  preActivatedTap->invalidate();
  return beginCapture(path, target, nullptr, outputDevice);
}

std::expected<void, QString> SystemAudioRecorder::beginCapture(const FilePath& path, const TapTarget& target,
                                                               std::shared_ptr<SystemTap> tap, uint32_t outputDevice) {
  if (tap && tap->activated()) {
    qCInfo(lcSystemAudioRecorder) << "using pre-armed tap (skipping activate)";
  } else {
    tap = std::make_shared<SystemTap>();
    if (auto activated = tap->activate(target, outputDevice); !activated) return activated;
  }
  qCInfo(lcSystemAudioRecorder).noquote()
      << QStringLiteral("System tap format: %1 Hz, %2 ch, 16-bit").arg(SystemTap::sampleRate).arg(SystemTap::channels);
  auto file = WavWriter::create(path, SystemTap::sampleRate, SystemTap::channels);
  if (!file) return std::unexpected(file.error());
  queue_.runAndWait([&] { file_ = std::move(*file); });
  {
    std::lock_guard lock(mutex_);
    tap_ = tap;
    filePath_ = path;
    filled_.clear();
  }

  QPointer<SystemAudioRecorder> self(this);
  auto running = tap->run(
      queue_,
      [self](std::span<const float> samples, SystemTrackTiming::Instant arrivedAt) {
        if (self) self->handle(samples, arrivedAt);
      },
      [self](SystemTap&) {
        if (!self) return;
        qCCritical(lcSystemAudioRecorder) << "SystemTap invalidated";
        self->stop();
      },
      [self](bool serverLost) {
        if (self) self->onStreamLost(serverLost);
      });
  if (!running) {
    queue_.runAndWait([&] { file_.reset(); });
    std::lock_guard lock(mutex_);
    tap_.reset();
    return running;
  }
  stopTaken_ = false;
  recording_ = true;
  qCInfo(lcSystemAudioRecorder).noquote() << QStringLiteral("system audio recording → %1").arg(path.shownFileName());
  queue_.post([self] {
    if (self) self->moveCapture(std::exchange(self->moveAfterStart_, 0));
  });
  return {};
}

std::optional<float> SystemAudioRecorder::rmsLevel(std::span<const float> samples) {
  if (samples.empty()) return std::nullopt;
  double sum = 0.0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  const double mean = sum / static_cast<double>(samples.size());
  if (mean == 0.0) return 0.0F;
  return static_cast<float>(std::min(1.0, std::sqrt(mean)));
}

void SystemAudioRecorder::handle(std::span<const float> samples, SystemTrackTiming::Instant arrivedAt) {
  if (!file_) return;
  if (auto level = rmsLevel(samples)) level_.store(*level);
  timing_.arrived(samples, arrivedAt, toFile_);
  if (firstBufferFired_) return;
  firstBufferFired_ = true;
  if (onFirstBuffer_) postTo(this, onFirstBuffer_);
}

void SystemAudioRecorder::writeAudio(std::span<const float> samples) {
  if (auto written = file_->writeFloat(samples); !written) {
    // Once: the buffers after it would fail the same way. What was written stays and is completed.
    if (writeFailed_) return;
    writeFailed_ = true;
    qCCritical(lcSystemAudioRecorder).noquote() << QStringLiteral("file.write failed: %1").arg(written.error());
    Q_EMIT captureWriteFailed(written.error());
  }
}

void SystemAudioRecorder::writeSilence(uint64_t atFrame, uint64_t frames, bool missed) {
  const std::vector<float> silence(SystemTap::sampleRate * SystemTap::channels / 10, 0.0F);
  for (uint64_t remaining = frames * SystemTap::channels; remaining > 0;) {
    const auto count = std::min<uint64_t>(remaining, silence.size());
    writeAudio(std::span(silence).first(count));
    remaining -= count;
  }
  const auto toMs = [](uint64_t count) { return std::chrono::milliseconds(count * 1000 / SystemTap::sampleRate); };
  if (!missed) {
    qCInfo(lcSystemAudioRecorder).noquote()
        << QStringLiteral("system track starts with %1 ms of silence, the time its capture took to start").arg(toMs(frames).count());
    return;
  }
  qCWarning(lcSystemAudioRecorder).noquote()
      << QStringLiteral("no system audio for %1 ms at %2 ms into the track: silence in its place")
             .arg(toMs(frames).count())
             .arg(toMs(atFrame).count());
  std::lock_guard lock(mutex_);
  filled_.push_back({toMs(atFrame), toMs(frames)});
}

void SystemAudioRecorder::stop() {
  if (stopTaken_.exchange(true)) {
    // Another stop is finishing the file on the queue: return once it has.
    queue_.runAndWait([] {});
    return;
  }
  queue_.runAndWait([this] {
    std::shared_ptr<SystemTap> tap;
    {
      std::lock_guard lock(mutex_);
      tap = std::exchange(tap_, nullptr);
    }
    if (tap) tap->invalidate();
    if (file_) {
      timing_.finish(toFile_);
      if (auto finished = file_->finish(); !finished)
        qCCritical(lcSystemAudioRecorder).noquote() << QStringLiteral("file.close failed: %1").arg(finished.error());
      file_.reset();
    }
    onFirstBuffer_ = nullptr;
    firstBufferFired_ = false;
    writeFailed_ = false;
    lostAt_.reset();
    level_.store(0.0F);
    recording_ = false;
  });
  qCInfo(lcSystemAudioRecorder) << "system audio recording stopped";
}

void SystemAudioRecorder::retarget(uint32_t outputDevice) {
  QPointer<SystemAudioRecorder> self(this);
  queue_.post([self, outputDevice] {
    if (self) self->moveCapture(outputDevice);
  });
}

void SystemAudioRecorder::moveCapture(uint32_t outputDevice) {
  auto tap = this->tap();
  if (!tap || outputDevice == 0) return;
  // The tap is running but its start has not ended: moving it now would race the start's own requests.
  if (!recording_.load()) {
    moveAfterStart_ = outputDevice;
    return;
  }
  auto moved = tap->moveTo(outputDevice);
  if (!moved) {
    qCCritical(lcSystemAudioRecorder).noquote() << QStringLiteral("retarget failed: %1").arg(moved.error());
    return;
  }
  qCInfo(lcSystemAudioRecorder).noquote()
      << QStringLiteral("retargeted system tap → device #%1 '%2'").arg(moved->id).arg(moved->name);
}

void SystemAudioRecorder::onStreamLost(bool serverLost) {
  if (stopTaken_.load() || lostAt_) return;
  lostAt_ = std::chrono::steady_clock::now();
  lostServer_ = serverLost;
  level_.store(0.0F);
  qCWarning(lcSystemAudioRecorder).noquote()
      << (serverLost ? QStringLiteral("audio server connection lost; reconnecting")
                     : QStringLiteral("captured output device went away; re-attaching to the default output"));
  Q_EMIT captureInterrupted(serverLost);
  reattach();
}

// On the queue, again every 100 ms while nothing can be attached; a stop in between ends the attempts.
void SystemAudioRecorder::reattach() {
  auto tap = this->tap();
  if (stopTaken_.load() || !tap || !lostAt_) return;
  auto attached = tap->reattach();
  if (attached) {
    lostAt_.reset();
    qCInfo(lcSystemAudioRecorder).noquote()
        << QStringLiteral("system tap re-attached → device #%1 '%2'").arg(attached->id).arg(attached->name);
    Q_EMIT captureResumed(*attached);
    return;
  }
  if (std::chrono::steady_clock::now() - *lostAt_ >= recoveryLimit_) {
    const QString reason = lostServer_ ? QStringLiteral("the audio server did not come back")
                                       : QStringLiteral("no output device to record from");
    qCCritical(lcSystemAudioRecorder).noquote()
        << QStringLiteral("system tap not re-attached: %1 (%2)").arg(reason, attached.error());
    lostAt_.reset();
    Q_EMIT captureAbandoned(reason);
    stop();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  QPointer<SystemAudioRecorder> self(this);
  queue_.post([self] {
    if (self) self->reattach();
  });
}

std::shared_ptr<SystemTap> SystemAudioRecorder::tap() const {
  std::lock_guard lock(mutex_);
  return tap_;
}

std::vector<SystemAudioRecorder::Filled> SystemAudioRecorder::filled(const FilePath& track) const {
  std::lock_guard lock(mutex_);
  return filePath_ == track ? filled_ : std::vector<Filled>{};
}

FilePath SystemAudioRecorder::filePath() const {
  std::lock_guard lock(mutex_);
  return filePath_;
}

}  // namespace minutari::app
