#include "app/detection/ProcessIdentities.h"

#include "app/platform/proc/ProcessLineage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace minutari::app {

namespace {

struct KnownApplication {
  const char* identifier;
  std::initializer_list<const char*> binaries;
  std::initializer_list<const char*> flatpakIDs;
};

// Each entry of the detection list with the executables and Flatpak ids of its Linux clients. The identifier is
// the application's desktop-file id (its Flatpak id where it has one); Firefox has no entry in the list, so its
// row never matches.
const std::array<KnownApplication, 10>& knownApplications() {
  static const std::array<KnownApplication, 10> table{{
      {"us.zoom.Zoom", {"zoom", "ZoomLauncher"}, {"us.zoom.Zoom"}},
      {"com.github.IsmaelMartinez.teams_for_linux", {"teams-for-linux"}, {"com.github.IsmaelMartinez.teams_for_linux"}},
      {"com.microsoft.Teams", {"teams"}, {"com.microsoft.Teams"}},
      {"com.skype.Client", {"skypeforlinux"}, {"com.skype.Client"}},
      {"org.telegram.desktop", {"telegram-desktop", "Telegram"}, {"org.telegram.desktop"}},
      {"com.discordapp.Discord", {"Discord", "discord"}, {"com.discordapp.Discord"}},
      {"webex", {"CiscoCollabHost"}, {}},
      {"com.google.Chrome", {"chrome", "chromium"}, {"com.google.Chrome", "org.chromium.Chromium"}},
      {"com.slack.Slack", {"slack"}, {"com.slack.Slack"}},
      {"org.mozilla.firefox", {"firefox", "firefox-esr"}, {"org.mozilla.firefox"}},
  }};
  return table;
}

bool listed(const std::initializer_list<const char*>& names, const QString& name) {
  for (const char* candidate : names) {
    if (name == QLatin1StringView(candidate)) return true;
  }
  return false;
}

}  // namespace

ProcessIdentities::ProcessIdentities(QString procRoot) : procRoot_(std::move(procRoot)) {}

std::optional<QString> ProcessIdentities::knownIdentifier(const QString& binary, const QString& flatpakID) {
  for (const KnownApplication& application : knownApplications()) {
    if ((!binary.isEmpty() && listed(application.binaries, binary)) ||
        (!flatpakID.isEmpty() && listed(application.flatpakIDs, flatpakID))) {
      return QString::fromLatin1(application.identifier);
    }
  }
  return std::nullopt;
}

QString ProcessIdentities::identityOf(int64_t pid, const QString& binary, const QString& flatpakID) const {
  const QString name = binary.isEmpty() ? binaryOf(pid) : binary;
  if (auto known = knownIdentifier(name, flatpakID.isEmpty() ? flatpakIDOf(pid) : flatpakID)) return *known;
  return name;
}

std::optional<QString> ProcessIdentities::responsibleIdentifier(int64_t pid) const {
  std::optional<int64_t> ancestor = parentOf(pid);
  for (int level = 0; level < maxAncestors && ancestor && *ancestor > 1; ++level) {
    if (auto known = knownIdentifier(binaryOf(*ancestor), flatpakIDOf(*ancestor))) return known;
    ancestor = parentOf(*ancestor);
  }
  return std::nullopt;
}

QString ProcessIdentities::entry(int64_t pid, const char* name) const {
  return procRoot_ + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/') + QLatin1StringView(name);
}

QString ProcessIdentities::binaryOf(int64_t pid) const {
  QString target = QFileInfo(entry(pid, "exe")).symLinkTarget();
  // A binary replaced while it runs (an update) still names the application.
  static const QLatin1StringView deleted(" (deleted)");
  if (target.endsWith(deleted)) target.chop(deleted.size());
  return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

QString ProcessIdentities::flatpakIDOf(int64_t pid) const {
  QFile cgroup(entry(pid, "cgroup"));
  if (!cgroup.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression scope(QStringLiteral("/app-flatpak-([^/]+)-[0-9]+\\.scope(?:/|$)"));
  const auto match = scope.match(QString::fromUtf8(cgroup.read(64 * 1024)));
  return match.hasMatch() ? match.captured(1) : QString();
}

std::optional<int64_t> ProcessIdentities::parentOf(int64_t pid) const { return parentProcessOf(pid, procRoot_); }

std::optional<QString> windowOwnerOf(qint64 pid) {
  const QString identity = ProcessIdentities().identityOf(pid);
  if (identity.isEmpty()) return std::nullopt;
  return identity;
}

}  // namespace minutari::app
