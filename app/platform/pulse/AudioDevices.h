#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace minutari::app {

// An output device of the audio server: a sink. `id` is the sink's index plus one, so that 0 keeps its
// meaning of "no device" although the server counts from 0.
struct AudioOutputDevice {
  uint32_t id = 0;
  QString uid;   // the sink's name
  QString name;  // its description, or "Device <id>"
  bool isVirtual = false;

  bool operator==(const AudioOutputDevice&) const = default;
};

inline uint32_t deviceIDOfSink(uint32_t sinkIndex) { return sinkIndex + 1; }
inline uint32_t sinkIndexOfDevice(uint32_t deviceID) { return deviceID - 1; }

// A sink as the tap needs it: its device and the source that monitors it.
struct OutputDeviceDetail {
  AudioOutputDevice device;
  QString monitorSource;
};

namespace AudioDevices {

// The output devices sorted by name (case-insensitive, in the user's locale; equal names keep the server's
// order). Empty when the server cannot be reached in time.
QList<AudioOutputDevice> outputs();

// The default output device; none when the server names none or cannot be reached.
std::optional<AudioOutputDevice> defaultOutput();

}  // namespace AudioDevices

}  // namespace minutari::app
