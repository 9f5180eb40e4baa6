#pragma once

#include "app/detection/AudioActivityWatcher.h"

#include <QList>

#include <chrono>
#include <memory>

namespace minutari::test {

// An audio-activity watcher that never polls and sees no process, so that only the test reports meetings. It
// keeps the real clock: a stopped recording asks the watcher to let go of its meeting, and that is timed.
inline std::unique_ptr<app::AudioActivityWatcher> silentAudioWatcher() {
  using namespace std::chrono_literals;
  return std::make_unique<app::AudioActivityWatcher>(
      1h, app::AudioActivitySources{.processes = [] { return QList<app::ObservedProcess>(); },
                               .responsible = {},
                               .clock = [] { return app::AudioActivity::Clock::now(); }});
}

}  // namespace minutari::test
