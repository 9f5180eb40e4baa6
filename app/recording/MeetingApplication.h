#pragma once

#include <QString>

#include <cstdint>

namespace minutari::app {

// What the recording needs to know of the meeting application's process.
namespace MeetingApplication {

// The title of the front-most titled window of the process or of one of its ancestors; "" when it has
// none or there is no display.
QString frontWindowTitle(qint64 pid);

// The first output device the process plays to; 0 when it plays nowhere or the server cannot be reached.
uint32_t outputDevice(qint64 pid);

}  // namespace MeetingApplication

}  // namespace minutari::app
