#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace minutari::app {

// Starts `program` with `arguments` as a new process that inherits nothing open of this one but standard
// input, output and error: whatever this process holds open (its database, tracks being played, sockets of
// the audio server, the session bus, X11, any library's), whether or not it was opened close-on-exec, is
// closed in the new process before it runs. Returns its process id, or none when it could not be started.
std::optional<pid_t> launchDetached(const QString& program, const QStringList& arguments);

}  // namespace minutari::app
