#include "app/detection/AppLaunchWatcher.h"

#include "app/bridge/CoreValues.h"
#include "app/detection/DetectionLogging.h"

#include <QDirIterator>

namespace minutari::app {

AppLaunchWatcher::AppLaunchWatcher(std::chrono::milliseconds interval, ProcessIdentities identities, QObject* parent)
    : QObject(parent), identities_(std::move(identities)) {
  timer_.setInterval(interval);
  connect(&timer_, &QTimer::timeout, this, &AppLaunchWatcher::scan);
}

void AppLaunchWatcher::start() {
  stop();
  running_ = look();
  timer_.start();
  qCInfo(lcAppLaunchWatcher) << "started";
}

void AppLaunchWatcher::stop() { timer_.stop(); }

QSet<QString> AppLaunchWatcher::runningApplications() const { return {running_.keyBegin(), running_.keyEnd()}; }

QHash<QString, int> AppLaunchWatcher::look() {
  QHash<int64_t, Sighting> seen;
  QHash<QString, int> running;
  QDirIterator entries(identities_.procRoot(), QDir::Dirs | QDir::NoDotAndDotDot);
  while (entries.hasNext()) {
    bool numeric = false;
    const int64_t pid = entries.nextFileInfo().fileName().toLongLong(&numeric);
    if (!numeric) continue;
    Sighting sighting = processes_.value(pid);
    if (!sighting.settled) {
      sighting.settled = processes_.contains(pid);
      sighting.application = ProcessIdentities::knownIdentifier(identities_.binaryOf(pid), identities_.flatpakIDOf(pid));
    }
    if (sighting.application) ++running[*sighting.application];
    seen.insert(pid, sighting);
  }
  processes_ = std::move(seen);
  return running;
}

void AppLaunchWatcher::scan() {
  const QHash<QString, int> before = std::exchange(running_, look());
  QStringList launched;
  for (auto it = running_.cbegin(); it != running_.cend(); ++it) {
    if (!before.contains(it.key())) launched.append(it.key());
  }
  bool ended = false;
  for (auto it = before.cbegin(); it != before.cend() && !ended; ++it) ended = !running_.contains(it.key());
  if (launched.isEmpty() && !ended) return;

  if (!launched.isEmpty()) {
    const QStringList enabled = takeTexts(ffi::detection_enabled_bundle_ids());
    for (const QString& application : launched) {
      if (!enabled.contains(application)) continue;
      qCInfo(lcAppLaunchWatcher).noquote() << QStringLiteral("whitelist app launched: %1").arg(application);
      Q_EMIT whitelistAppLaunched(application);
    }
  }
  Q_EMIT applicationsChanged();
}

}  // namespace minutari::app
