#include "app/platform/pulse/AudioDevices.h"

#include "app/platform/pulse/SinkQueries.h"

#include <QCollator>

#include <algorithm>

namespace minutari::app::AudioDevices {

QList<AudioOutputDevice> outputs() {
  PulseConnection connection;
  if (!connection.connect()) return {};
  PulseConnection::Lock lock(connection);
  auto sinks = pulse::listSinks(connection);
  if (!sinks) return {};
  QList<AudioOutputDevice> devices;
  for (const auto& sink : *sinks) devices.append(sink.device);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(devices.begin(), devices.end(), [&](const AudioOutputDevice& a, const AudioOutputDevice& b) {
    return collator.compare(a.name, b.name) < 0;
  });
  return devices;
}

std::optional<AudioOutputDevice> defaultOutput() {
  PulseConnection connection;
  if (!connection.connect()) return std::nullopt;
  PulseConnection::Lock lock(connection);
  auto name = pulse::defaultSinkName(connection);
  if (!name || name->isEmpty()) return std::nullopt;
  auto sink = pulse::sinkByName(connection, *name);
  if (!sink) return std::nullopt;
  return sink->device;
}

}  // namespace minutari::app::AudioDevices
