#include "app/detection/AudioActivity.h"

#include "app/detection/DetectionLogging.h"

#include <utility>

namespace minutari::app {

namespace {

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// What the processes of one entry do in one poll.
struct EntryActivity {
  bool input = false;
  bool inputOnMonitor = false;
  bool output = false;
  std::optional<Detection> chosen;
  bool chosenPlays = false;
};

}  // namespace

std::optional<QString> AudioActivity::entryFor(const QString& identity, int64_t pid, const QSet<QString>& listed,
                                               const Responsible& responsible) {
  if (listed.contains(identity)) return identity;
  for (const QString& entry : listed) {
    if (identity.size() > entry.size() && identity.startsWith(entry) && identity.at(entry.size()) == QLatin1Char('.')) {
      return entry;
    }
  }
  if (pid > 0 && responsible) {
    if (auto owner = responsible(pid); owner && listed.contains(*owner)) return owner;
  }
  return std::nullopt;
}

AudioActivity::Clock::time_point AudioActivity::startStretch(const QString& entry, Clock::time_point now) {
  auto found = outputStartedAt_.find(entry);
  if (found == outputStartedAt_.end()) found = outputStartedAt_.insert(entry, now);
  return *found;
}

void AudioActivity::serverAway() {
  if (serverAway_) return;
  serverAway_ = true;
  awaitingStreams_.unite(firedFor_);
  heldOverOutage_ = firedFor_;
  qCWarning(lcAudioActivityWatcher).noquote()
      << QStringLiteral("audio server unreachable; %1 meeting(s) kept until their streams return").arg(awaitingStreams_.size());
}

void AudioActivity::serverBack(Clock::time_point now) {
  if (!serverAway_) return;
  serverAway_ = false;
  serverBackAt_ = now;
  qCInfo(lcAudioActivityWatcher) << "audio server reachable again";
}

bool AudioActivity::withinOutage(Clock::time_point now) const {
  return serverAway_ || (serverBackAt_ && now - *serverBackAt_ < streamsReturnLimit);
}

bool AudioActivity::awaitingStreams(const QString& entry, Clock::time_point now) const {
  return awaitingStreams_.contains(entry) && withinOutage(now);
}

bool AudioActivity::release(const QString& entry, Clock::time_point now) {
  // Not only while its streams are awaited: the recording gives up on the server by a clock of its own, and
  // may do so just after the server's return, when the call's streams are listed again.
  if (!heldOverOutage_.remove(entry) || !withinOutage(now) || !firedFor_.remove(entry)) return false;
  awaitingStreams_.remove(entry);
  outputStartedAt_.remove(entry);
  lastActiveState_.remove(entry);
  qCInfo(lcAudioActivityWatcher).noquote() << QStringLiteral("meeting released, its recording stopped: %1").arg(entry);
  return true;
}

ActivityReports AudioActivity::judge(const QSet<QString>& listed, const std::optional<QList<ObservedProcess>>& processes,
                                     Clock::time_point now, const Responsible& responsible) {
  ActivityReports result;
  if (listed.isEmpty()) return result;
  // A server that is away has taken every stream with it: that tells nothing of the meetings' ends.
  if (!processes) {
    serverAway();
    return result;
  }
  serverBack(now);

  QHash<QString, EntryActivity> seen;
  for (const ObservedProcess& process : *processes) {
    if (process.identity.isEmpty()) continue;
    const auto entry = entryFor(process.identity, process.pid, listed, responsible);
    if (!entry) continue;
    if (debugMute_) {
      qInfo().noquote() << QStringLiteral("MUTE-DBG: pid=%1 bundle=%2 (entry=%3) input=%4 output=%5")
                               .arg(process.pid)
                               .arg(process.identity, *entry, flag(process.inputRunning), flag(process.outputRunning));
    }
    EntryActivity& activity = seen[*entry];
    activity.input = activity.input || process.inputRunning;
    activity.inputOnMonitor = activity.inputOnMonitor || process.inputOnMonitor;
    activity.output = activity.output || process.outputRunning;
    // The process named in a start report: the last one playing output, else the last one taking input.
    if (process.outputRunning || (process.inputRunning && !activity.chosenPlays)) {
      activity.chosen = Detection{*entry, process.pid};
      activity.chosenPlays = process.outputRunning;
    }
  }

  QSet<QString> entries(lastActiveState_.keyBegin(), lastActiveState_.keyEnd());
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) entries.insert(it.key());
  for (const QString& entry : entries) {
    const EntryActivity activity = seen.value(entry);
    if (activity.output) awaitingStreams_.remove(entry);
    bool active = false;
    if (firedFor_.contains(entry) && activity.output) {
      startStretch(entry, now);
      active = true;
    } else if (!firedFor_.contains(entry) && activity.input && activity.output) {
      if (now - startStretch(entry, now) >= meetingStartDebounce && activity.chosen) {
        qCInfo(lcAudioActivityWatcher).noquote()
            << QStringLiteral("🎬 meeting started: %1 pid=%2").arg(entry).arg(activity.chosen->pid);
        firedFor_.insert(entry);
        result.reports.append({ActivityReports::Kind::started, *activity.chosen});
      }
      active = true;
    } else if (awaitingStreams(entry, now)) {
      active = true;
    } else {
      awaitingStreams_.remove(entry);
      outputStartedAt_.remove(entry);
      heldOverOutage_.remove(entry);
      if (lastActiveState_.value(entry) && firedFor_.remove(entry)) {
        qCInfo(lcAudioActivityWatcher).noquote() << QStringLiteral("🛑 meeting ended: %1").arg(entry);
        result.reports.append({ActivityReports::Kind::ended, Detection{entry, 0}});
      }
    }
    lastActiveState_.insert(entry, active);
  }

  QHash<QString, bool> snapshot;
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) snapshot.insert(it.key(), it->input || it->inputOnMonitor);
  // Until its streams are back nothing tells whether the user muted the meeting: its microphone stays on.
  for (const QString& entry : std::as_const(awaitingStreams_)) {
    if (!seen.contains(entry)) snapshot.insert(entry, true);
  }
  result.inputSnapshot = snapshot;
  return result;
}

}  // namespace minutari::app
