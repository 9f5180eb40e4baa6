// What a program the application starts inherits of what the application holds open: nothing but standard
// input, output and error, and the application's own descriptors are all close-on-exec besides.
#include "app/player/OpusTrack.h"
#include "app/platform/proc/DetachedLaunch.h"
#include "app/platform/pulse/PulseConnection.h"
#include "core/db/db.hpp"
#include "tests/app/testing/PlayerFixture.h"

#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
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

  const std::optional<pid_t> child = launchDetached(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(child);
  const std::vector<int> inherited = openDescriptors(*child);
  ::kill(*child, SIGKILL);
  ::waitpid(*child, nullptr, 0);
  EXPECT_TRUE(inherited.empty()) << inherited.size() << " descriptors inherited, the first " << inherited.front();
}

TEST(DetachedLaunch, AProgramThatCannotStartGivesNoProcess) {
  EXPECT_FALSE(launchDetached(QStringLiteral("/nonexistent/minutari"), {}));
}

}  // namespace
}  // namespace minutari::app
