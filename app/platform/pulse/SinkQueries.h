#pragma once

// Sink queries on a connection the caller holds locked, shared by the device list and the system tap.

#include "app/platform/pulse/AudioDevices.h"
#include "app/platform/pulse/PulseConnection.h"

namespace minutari::app::pulse {

std::expected<QList<OutputDeviceDetail>, QString> listSinks(PulseConnection& connection);
std::expected<OutputDeviceDetail, QString> sinkByIndex(PulseConnection& connection, uint32_t index);
// A default device's name as the server reports it; empty when it names none. PipeWire's PulseAudio server,
// with no device of the kind, reports the placeholder "@DEFAULT_SINK@" or "@DEFAULT_SOURCE@" instead.
QString namedDefault(const char* reported);
// The default sink's name; empty when the server names none.
std::expected<QString, QString> defaultSinkName(PulseConnection& connection);
std::expected<OutputDeviceDetail, QString> sinkByName(PulseConnection& connection, const QString& name);

}  // namespace minutari::app::pulse
