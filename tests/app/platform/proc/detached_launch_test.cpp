// What a program the application starts inherits of what the application holds open: nothing but standard
// input, output and error, and the application's own descriptors are all close-on-exec besides.
#include "app/player/OpusTrack.h"
#include "app/platform/proc/DetachedLaunch.h"
#include "app/platform/pulse/PulseConnection.h"
#include "core/db/db.hpp"
#include "tests/app/testing/PlayerFixture.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>

namespace minutari::app {
namespace {

namespace fs = std::filesystem;

// The descriptors open in process `pid`, standard input, output and error left out.
std::vector<int> openDescriptors(pid_t pid) {
  std::vector<int> descriptors;
  for (const auto& entry : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    if (fd > 2) descriptors.push_back(fd);
  }
  return descriptors;
}

std::string target(pid_t pid, int fd) {
  std::error_code error;
  return fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "fd" / std::to_string(fd), error).string();
}

// The descriptors of this process that stay open across exec: those the test runner handed down, before
// the test opens anything.
std::set<int> keptAcrossExec() {
  std::set<int> kept;
  for (int fd : openDescriptors(getpid())) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags != -1 && !(flags & FD_CLOEXEC)) kept.insert(fd);
  }
  return kept;
}

TEST(DetachedLaunch, AStartedProgramInheritsNothingTheApplicationHoldsOpen) {
  const std::set<int> handedDown = keptAcrossExec();
  // What the running application holds: the library's database, a track in the player, the audio server,
  // the session bus.
  QTemporaryDir dir;
  auto database = db::Db::open(QDir(dir.path()).filePath(QStringLiteral("db.sqlite")).toStdString());
  ASSERT_TRUE(database) << database.error().text();
  ASSERT_TRUE((*database).count_meetings());
  const QString stored = QDir(dir.path()).filePath(QStringLiteral("b.mic.opus"));
  test::writeStoredTrack(stored, std::vector<int16_t>(48000, 100));
  auto track = OpusTrack::open(stored);
  ASSERT_TRUE(track) << track.error().toStdString();
  PulseConnection pulse;
  ASSERT_TRUE(pulse.connect()) << "the test services' audio server";
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());

  for (int fd : keptAcrossExec()) {
    EXPECT_TRUE(handedDown.contains(fd)) << "descriptor " << fd << " (" << target(getpid(), fd) << ") stays open across exec";
  }

  // The started program lists its own descriptors once it runs, past its loader (which opens and closes the
  // libraries it maps), and ends; its listing is complete once it has ended. Exec'd, ls is the started process
  // itself, and the shell saves no descriptor of its own for the redirection.
  const QString listing = QDir(dir.path()).filePath(QStringLiteral("descriptors"));
  const std::optional<pid_t> child = launchDetached(
      QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec ls -l /proc/self/fd > \"$0\""), listing});
  ASSERT_TRUE(child);
  int status = 0;
  ASSERT_EQ(::waitpid(*child, &status, 0), *child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program could not list its descriptors";
  QFile listed(listing);
  ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
  // Lines "… <fd> -> <target>"; ls's own reading of the folder is no descriptor inherited.
  const QString ownListing = QStringLiteral("/proc/%1/fd").arg(*child);
  QStringList inherited;
  for (const QString& line : QString::fromUtf8(listed.readAll()).split(QLatin1Char('\n'))) {
    const qsizetype arrow = line.indexOf(QStringLiteral(" -> "));
    if (arrow < 0) continue;
    const int fd = line.left(arrow).section(QLatin1Char(' '), -1).toInt();
    const QString target = line.mid(arrow + 4);
    if (fd > 2 && target != ownListing) inherited.append(QStringLiteral("%1 (%2)").arg(fd).arg(target));
  }
  EXPECT_TRUE(inherited.isEmpty()) << inherited.join(QStringLiteral(", ")).toStdString() << " inherited";
}

TEST(DetachedLaunch, AProgramThatCannotStartGivesNoProcess) {
  EXPECT_FALSE(launchDetached(QStringLiteral("/nonexistent/minutari"), {}));
}

}  // namespace
}  // namespace minutari::app
