#include "app/recording/RecordingDiskGuard.h"

#include "app/bridge/CoreRecords.h"
#include "app/recording/DiskSpace.h"
#include "app/support/Logging.h"
#include "app/support/Published.h"

namespace minutari::app {

RecordingDiskGuard::RecordingDiskGuard(std::shared_ptr<RecordingClock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {}

std::optional<QString> RecordingDiskGuard::startRefusal(bool withVideo) {
  folder_ = takeFilePath(ffi::audio_dir_path());
  bytesPerSecond_ = DiskSpace::bytesPerSecond(withVideo);
  const auto free = DiskSpace::freeBytes(folder_);
  return free ? DiskSpace::startRefusal(*free, bytesPerSecond_, folder_) : std::nullopt;
}

void RecordingDiskGuard::watch(RecordingClock::Instant startedAt) {
  startedAt_ = startedAt;
  if (!holdSavingRoom() && !reserve_.outOfSpace())
    qCWarning(lcRecordingController).noquote() << QStringLiteral("no disk reserve: %1").arg(reserve_.failure());
  poll_ = clock_->repeat(checkInterval, [this] { check(); });
}

void RecordingDiskGuard::stopWatching() { poll_.reset(); }

void RecordingDiskGuard::releaseRoom() { reserve_.release(); }

void RecordingDiskGuard::clearWarning() { publish(this, warning_, std::nullopt, &RecordingDiskGuard::warningChanged); }

bool RecordingDiskGuard::holdSavingRoom() {
  const std::chrono::duration<double> recorded = clock_->now() - startedAt_;
  const double until = recorded.count() + 2 * std::chrono::duration<double>(checkInterval).count();
  return reserve_.hold(folder_, DiskReserve::bytesFor(until));
}

void RecordingDiskGuard::check() {
  // Stopped while what is recorded can still be saved; the microphone's track, written by the core, would
  // otherwise fill the disk without a word.
  if (!holdSavingRoom() && reserve_.outOfSpace()) {
    Q_EMIT diskFull(DiskSpace::fullReason());
    return;
  }
  const auto free = DiskSpace::freeBytes(folder_);
  if (!free || warning_ || !DiskSpace::runningLow(*free, bytesPerSecond_)) return;
  const QString warning = DiskSpace::lowWarning(*free, bytesPerSecond_);
  qCWarning(lcRecordingController).noquote() << warning;
  publish(this, warning_, warning, &RecordingDiskGuard::warningChanged);
}

QString RecordingDiskGuard::writeFailureReason(const QString& error) const {
  return DiskSpace::writeFailureReason(folder_, error);
}

}  // namespace minutari::app
