#pragma once

#include "app/detection/ProcessIdentities.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <optional>

namespace minutari::app {

// Notices meeting applications starting and ending by looking at the process table about once a second.
// An application is running while any process of it is; its launch is its first process appearing.
class AppLaunchWatcher : public QObject {
  Q_OBJECT

 public:
  explicit AppLaunchWatcher(std::chrono::milliseconds interval = std::chrono::seconds(1),
                            ProcessIdentities identities = ProcessIdentities(), QObject* parent = nullptr);

  // Takes the applications running now as known, without reporting them, then looks every interval.
  void start();
  void stop();
  // One look at the process table: reports what launched and what ended since the last one.
  void scan();

  // The known applications with a process in the last look.
  QSet<QString> runningApplications() const;

 Q_SIGNALS:
  // An application of the enabled detection list launched.
  void whitelistAppLaunched(const QString& bundleID);
  // A known application launched or ended; after every whitelistAppLaunched of the same look.
  void applicationsChanged();

 private:
  struct Sighting {
    std::optional<QString> application;
    // A process seen once may still be the copy of its parent between fork and exec: it is named again
    // at its second sighting, and kept from then on.
    bool settled = false;
  };

  QHash<QString, int> look();

  ProcessIdentities identities_;
  QTimer timer_;
  QHash<int64_t, Sighting> processes_;
  QHash<QString, int> running_;
};

}  // namespace minutari::app
