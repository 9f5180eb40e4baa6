#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace minutari::app {

// Who runs a process, in the terms of the detection list: meeting applications are named by the list's
// identifiers ("us.zoom.Zoom"), told by their binary's name or their Flatpak application id; any other
// process keeps its binary's name. Reads the process table under `procRoot` (the system's "/proc").
class ProcessIdentities {
 public:
  static constexpr int maxAncestors = 8;

  explicit ProcessIdentities(QString procRoot = QStringLiteral("/proc"));

  // The list's identifier of the application with this binary name or Flatpak id; none for any other.
  static std::optional<QString> knownIdentifier(const QString& binary, const QString& flatpakID);

  // A process's identity. The audio server's claims (`binary`, `flatpakID`) go first; what is missing is
  // read from the process table. Empty when nothing names the process.
  QString identityOf(int64_t pid, const QString& binary = {}, const QString& flatpakID = {}) const;
  // The nearest of the process's ancestors, at most `maxAncestors` up, that is a known application: a
  // meeting application's helper processes belong to it.
  std::optional<QString> responsibleIdentifier(int64_t pid) const;

  QString binaryOf(int64_t pid) const;
  // From the systemd scope Flatpak runs every application in ("app-flatpak-<id>-<n>.scope").
  QString flatpakIDOf(int64_t pid) const;
  std::optional<int64_t> parentOf(int64_t pid) const;

  const QString& procRoot() const { return procRoot_; }

 private:
  QString entry(int64_t pid, const char* name) const;

  QString procRoot_;
};

// The owner of a window as the window listing names it: the identity of its process, none when unknown.
std::optional<QString> windowOwnerOf(qint64 pid);

}  // namespace minutari::app
