#pragma once

// Sink queries on a connection the caller holds locked, shared by the device list and the system tap.

#include "app/platform/pulse/AudioDevices.h"
#include "app/platform/pulse/PulseConnection.h"

namespace minutari::app::pulse {

std::expected<QList<OutputDeviceDetail>, QString> listSinks(PulseConnection& connection);
std::expected<OutputDeviceDetail, QString> sinkByIndex(PulseConnection& connection, uint32_t index);
// The default sink's name; empty when the server names none.
std::expected<QString, QString> defaultSinkName(PulseConnection& connection);
std::expected<OutputDeviceDetail, QString> sinkByName(PulseConnection& connection, const QString& name);

}  // namespace minutari::app::pulse
