#pragma once

#include <QString>

namespace minutari::app {

// What this desktop says of one thing the application needs.
enum class PermissionAnswer { unknown, granted, denied };

// The permissions the first-run setup asks about, and the desktop's own place to change them. A Linux
// desktop asks no questions of its own: every check is asking the service itself (the audio server, the
// notification server, the display), and checking again is all a request can do. Checks may block for a
// moment, so callers run them off the GUI thread; every member is safe to call from any thread.
class PermissionBackend {
 public:
  virtual ~PermissionBackend() = default;

  virtual PermissionAnswer microphone() = 0;
  virtual PermissionAnswer audioCapture() = 0;
  virtual PermissionAnswer notifications() = 0;
  virtual PermissionAnswer screenRecording() = 0;

  // Whether the desktop has a place to change the permission `kind` ("microphone", "audio",
  // "notifications", "screen"), and opening it; an unknown kind, or one with no place, opens nothing.
  virtual bool canOpenSystemSettings(const QString& kind) const = 0;
  virtual void openSystemSettings(const QString& kind) = 0;
};

}  // namespace minutari::app
