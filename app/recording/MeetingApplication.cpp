#include "app/recording/MeetingApplication.h"

#include "app/platform/proc/ProcessLineage.h"
#include "app/platform/pulse/AudioProcesses.h"
#include "app/platform/x11/X11WindowList.h"

namespace minutari::app::MeetingApplication {

QString frontWindowTitle(qint64 pid) {
  const QList<qint64> lineage = processLineage(pid);
  if (lineage.isEmpty()) return {};
  auto windows = listX11Windows();
  if (!windows) return {};
  for (const X11Window& window : *windows) {
    if (!window.onScreen || !window.pid || !lineage.contains(*window.pid)) continue;
    if (window.title && !window.title->trimmed().isEmpty()) return *window.title;
  }
  return {};
}

uint32_t outputDevice(qint64 pid) {
  const auto processes = AudioProcesses::byPid();
  const auto process = processes.constFind(pid);
  if (process == processes.cend()) return 0;
  for (uint32_t device : process->outputDevices) {
    if (device != 0) return device;
  }
  return 0;
}

}  // namespace minutari::app::MeetingApplication
