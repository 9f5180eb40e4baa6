#pragma once

#include "app/recording/DiskReserve.h"
#include "app/recording/RecordingClock.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace minutari::app {

// Keeps a recording from running out of disk unseen. Before the start it says whether the library's disk has
// room for ten minutes; while the recording runs it holds back the room needed to save what was recorded,
// checks the disk every ten seconds, warns once less than ten minutes are left, and says when the disk ran
// full, while what was recorded can still be saved. The recording controller owns one and decides what
// each finding does to the recording. Lives on the GUI thread.
class RecordingDiskGuard : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds checkInterval{10};

  explicit RecordingDiskGuard(std::shared_ptr<RecordingClock> clock, QObject* parent = nullptr);

  // Reads where the next recording goes and whether its disk has room for it, the window video counted when
  // `withVideo`; the text refusing the start when it has not.
  [[nodiscard]] std::optional<QString> startRefusal(bool withVideo);
  // The recording that started at `startedAt` is under way: its room is held and the disk watched.
  void watch(RecordingClock::Instant startedAt);
  // No more checks; the room stays held until `releaseRoom`, for the saving.
  void stopWatching();
  void releaseRoom();
  void clearWarning();

  // Set while the recording has less than ten minutes of disk space left.
  std::optional<QString> warning() const { return warning_; }
  // Why the recording stopped when its system audio could not be written with `error`.
  QString writeFailureReason(const QString& error) const;
  const DiskReserve& reserve() const { return reserve_; }

 Q_SIGNALS:
  void warningChanged();
  // The disk has no more room: the recording must stop now to be saved; `reason` says so.
  void diskFull(const QString& reason);

 private:
  void check();
  // Holds room to save what will be recorded by the check after next; false when it cannot.
  bool holdSavingRoom();

  std::shared_ptr<RecordingClock> clock_;
  FilePath folder_;
  int64_t bytesPerSecond_ = 0;
  RecordingClock::Instant startedAt_{};
  DiskReserve reserve_;
  std::unique_ptr<RecordingClock::Timer> poll_;
  std::optional<QString> warning_;
};

}  // namespace minutari::app
