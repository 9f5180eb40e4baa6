#include "app/detection/AudioActivityWatcher.h"

#include "app/bridge/CoreValues.h"
#include "app/detection/DetectionLogging.h"
#include "app/detection/ProcessIdentities.h"
#include "app/platform/pulse/AudioProcesses.h"
#include "app/support/GuiThread.h"

#include <QTimer>

namespace minutari::app {

namespace {

QSet<QString> enabledEntries() {
  const QStringList entries = takeTexts(ffi::detection_enabled_bundle_ids());
  return {entries.cbegin(), entries.cend()};
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

AudioActivitySources AudioActivitySources::system() {
  return {
      .processes =
          [reader = std::make_shared<AudioProcessReader>()]() -> std::optional<QList<ObservedProcess>> {
            const auto processes = reader->read();
            if (!processes) return std::nullopt;
            const ProcessIdentities identities;
            QList<ObservedProcess> observed;
            for (const AudioProcess& process : *processes) {
              observed.append({.pid = process.pid,
                               .identity = identities.identityOf(process.pid, process.binary, process.flatpakID),
                               .inputRunning = process.inputRunning,
                               .outputRunning = process.outputRunning,
                               .inputOnMonitor = process.inputOnMonitor});
            }
            return observed;
          },
      .responsible = [](int64_t pid) { return ProcessIdentities().responsibleIdentifier(pid); },
      .clock = [] { return AudioActivity::Clock::now(); },
  };
}

// Lives on the watcher's thread with everything a poll touches.
class AudioActivityWatcher::Poller : public QObject {
 public:
  Poller(AudioActivityWatcher* watcher, AudioActivitySources sources)
      : watcher_(watcher), sources_(std::move(sources)), timer_(this) {
    activity_.setDebugMute(qEnvironmentVariableIsSet("MNUTA_DEBUG_MUTE"));
    connect(&timer_, &QTimer::timeout, this, &Poller::poll);
  }

  QTimer& timer() { return timer_; }

  void release(const QString& entry) {
    if (!activity_.release(entry, sources_.clock())) return;
    postTo(watcher_, [watcher = watcher_, entry] { Q_EMIT watcher->meetingReleased(Detection{entry, 0}); });
  }

 private:
  void poll() {
    const QSet<QString> listed = enabledEntries();
    const std::optional<QList<ObservedProcess>> processes = sources_.processes();
    if (!didDumpInitial_) {
      didDumpInitial_ = true;
      dumpInitialProcessTable(listed, processes);
    }
    const ActivityReports reports = activity_.judge(listed, processes, sources_.clock(), sources_.responsible);
    if (reports.reports.isEmpty() && !reports.inputSnapshot) return;
    postTo(watcher_, [watcher = watcher_, reports] { watcher->deliver(reports); });
  }

  // Once per watcher: what the first poll found, for telling why an application is not detected.
  void dumpInitialProcessTable(const QSet<QString>& listed, const std::optional<QList<ObservedProcess>>& processes) {
    const QList<ObservedProcess> found = processes.value_or(QList<ObservedProcess>());
    qInfo().noquote() << QStringLiteral("AudioActivityWatcher: whitelist=%1 process_count=%2").arg(listed.size()).arg(found.size());
    for (const ObservedProcess& process : found) {
      if (process.identity.isEmpty()) continue;
      const auto entry = AudioActivity::entryFor(process.identity, process.pid, listed, sources_.responsible);
      if (!entry) continue;
      qInfo().noquote() << QStringLiteral("  whitelist match: %1 (via %2) input=%3 output=%4 pid=%5")
                               .arg(*entry, process.identity, flag(process.inputRunning), flag(process.outputRunning))
                               .arg(process.pid);
    }
  }

  AudioActivityWatcher* watcher_;
  AudioActivitySources sources_;
  AudioActivity activity_;
  QTimer timer_;
  bool didDumpInitial_ = false;
};

AudioActivityWatcher::AudioActivityWatcher(std::chrono::milliseconds interval, AudioActivitySources sources,
                                           QObject* parent)
    : QObject(parent), interval_(interval), poller_(new Poller(this, std::move(sources))) {
  thread_.setObjectName(QStringLiteral("minutari.audiowatcher"));
  poller_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, poller_, &QObject::deleteLater);
  thread_.start(QThread::LowPriority);
}

AudioActivityWatcher::~AudioActivityWatcher() {
  thread_.quit();
  thread_.wait();
}

void AudioActivityWatcher::start() {
  polling_ = true;
  QMetaObject::invokeMethod(poller_, [poller = poller_, interval = interval_] { poller->timer().start(interval); });
  qCInfo(lcAudioActivityWatcher).noquote()
      << QStringLiteral("started, interval=%1s").arg(std::chrono::duration<double>(interval_).count(), 0, 'f', 2);
}

void AudioActivityWatcher::pause() {
  polling_ = false;
  QMetaObject::invokeMethod(poller_, [poller = poller_] { poller->timer().stop(); });
}

void AudioActivityWatcher::release(const QString& entry) {
  QMetaObject::invokeMethod(poller_, [poller = poller_, entry] { poller->release(entry); });
}

void AudioActivityWatcher::deliver(const ActivityReports& reports) {
  for (const ActivityReports::Report& report : reports.reports) {
    if (report.kind == ActivityReports::Kind::started) {
      Q_EMIT meetingStarted(report.detection);
    } else {
      Q_EMIT meetingEnded(report.detection);
    }
  }
  if (reports.inputSnapshot) Q_EMIT inputStateSnapshot(*reports.inputSnapshot);
}

}  // namespace minutari::app
