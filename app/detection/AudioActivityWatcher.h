#pragma once

#include "app/detection/AudioActivity.h"

#include <QHash>
#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>

namespace minutari::app {

// Where the watcher's polls look: the audio server's processes, the process tree and the clock.
struct AudioActivitySources {
  // None when the audio server cannot be reached.
  std::function<std::optional<QList<ObservedProcess>>()> processes;
  AudioActivity::Responsible responsible;
  std::function<AudioActivity::Clock::time_point()> clock;

  // The running system's audio server and /proc.
  static AudioActivitySources system();
};

// Notices meetings by the audio behaviour of the detection list's applications: polls on a thread of its own
// while started and reports each meeting's start and end, and per poll which applications take microphone
// input. Reports arrive on the GUI thread, in the order a poll made them.
class AudioActivityWatcher : public QObject {
  Q_OBJECT

 public:
  explicit AudioActivityWatcher(std::chrono::milliseconds interval,
                                AudioActivitySources sources = AudioActivitySources::system(),
                                QObject* parent = nullptr);
  ~AudioActivityWatcher() override;
  AudioActivityWatcher(const AudioActivityWatcher&) = delete;
  AudioActivityWatcher& operator=(const AudioActivityWatcher&) = delete;

  // (Re)starts the polls; the first comes one interval from now.
  void start();
  // Stops the polls; every entry's state is kept for the next start.
  void pause();
  bool isPolling() const { return polling_; }
  // The recording of the entry's meeting stopped: a meeting held over an outage of the audio server is let go
  // (see AudioActivity::release), and meetingReleased reports it.
  void release(const QString& entry);

 Q_SIGNALS:
  void meetingStarted(const minutari::app::Detection& detection);
  // The detection carries the entry only.
  void meetingEnded(const minutari::app::Detection& detection);
  void inputStateSnapshot(const QHash<QString, bool>& takingInput);
  // The meeting is no longer one, without having ended: a call of its application now starts anew. The
  // detection carries the entry only.
  void meetingReleased(const minutari::app::Detection& detection);

 private:
  class Poller;

  void deliver(const ActivityReports& reports);

  std::chrono::milliseconds interval_;
  QThread thread_;
  Poller* poller_;
  bool polling_ = false;
};

}  // namespace minutari::app
