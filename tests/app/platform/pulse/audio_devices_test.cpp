#include "app/platform/pulse/AudioDevices.h"
#include "app/platform/pulse/DefaultOutputWatcher.h"
#include "app/system_audio/SystemTap.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <QStringList>

namespace minutari::app {
namespace {

using test::NullSink;

std::optional<AudioOutputDevice> withUid(const QList<AudioOutputDevice>& devices, const std::string& uid) {
  for (const auto& device : devices) {
    if (device.uid == QString::fromStdString(uid)) return device;
  }
  return std::nullopt;
}

TEST(AudioDevices, ListsSinksSortedByNameIgnoringCaseWithIdsAboveZero) {
  NullSink gamma("Gamma Speakers", 48000, true);
  NullSink alpha("alpha Headphones", 44100, true);
  NullSink beta("Beta Loopback", 48000, false);
  NullSink nameless("", 48000, true);

  const auto devices = AudioDevices::outputs();
  const QStringList ourSinks{QString::fromStdString(gamma.name()), QString::fromStdString(alpha.name()),
                             QString::fromStdString(beta.name()), QString::fromStdString(nameless.name())};
  QStringList ours;
  for (const auto& device : devices) {
    EXPECT_NE(device.id, 0U);
    if (ourSinks.contains(device.uid)) ours.append(device.name);
  }
  const QString unnamed = QStringLiteral("Device %1").arg(nameless.deviceID());
  EXPECT_EQ(ours, (QStringList{QStringLiteral("alpha Headphones"), QStringLiteral("Beta Loopback"), unnamed,
                               QStringLiteral("Gamma Speakers")}));

  const auto card = withUid(devices, gamma.name());
  ASSERT_TRUE(card);
  EXPECT_EQ(card->id, gamma.deviceID());
  EXPECT_FALSE(card->isVirtual);
  const auto loopback = withUid(devices, beta.name());
  ASSERT_TRUE(loopback);
  EXPECT_TRUE(loopback->isVirtual);
}

// On a server of its own: the shared server's default output is moved by the tests running beside this one.
TEST(AudioDevices, DefaultOutputFollowsTheServer) {
  const test::OwnAudioServer server;
  NullSink first("First", 48000, true);
  NullSink second("Second", 48000, true);
  test::pactl({"set-default-sink", first.name()});
  DefaultOutputWatcher watcher;
  EXPECT_EQ(watcher.defaultOutput(), first.deviceID());
  ASSERT_EQ(AudioDevices::defaultOutput()->uid, QString::fromStdString(first.name()));

  QSignalSpy changed(&watcher, &DefaultOutputWatcher::defaultOutputChanged);
  test::pactl({"set-default-sink", second.name()});
  ASSERT_TRUE(test::waitFor([&] { return watcher.defaultOutput() == second.deviceID(); }));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().first().value<uint32_t>(), second.deviceID());
}

// A user restarts their sound server mid-recording: the watcher reads 0 while it is away, then follows the
// default output on the server that came back.
TEST(AudioDevices, DefaultOutputIsFollowedAgainOnARestartedServer) {
  test::PrivatePulse server({"module-null-sink sink_name=first", "module-null-sink sink_name=second"});
  test::pactl({"set-default-sink", "first"});
  DefaultOutputWatcher watcher;
  ASSERT_NE(watcher.defaultOutput(), 0U);
  QSignalSpy changed(&watcher, &DefaultOutputWatcher::defaultOutputChanged);

  server.restart();
  test::pactl({"set-default-sink", "second"});
  const auto second = [] {
    const auto device = AudioDevices::defaultOutput();
    return device && device->uid == QStringLiteral("second") ? device->id : 0U;
  };
  // PipeWire numbers its objects anew when it comes back, and "second" may get the number "first" had: the
  // watcher is through only once it has told the loss.
  ASSERT_TRUE(test::waitFor([&] { return !changed.isEmpty() && second() != 0 && watcher.defaultOutput() == second(); }));
  EXPECT_EQ(changed.first().first().value<uint32_t>(), 0U);
}

// PipeWire's PulseAudio server has been seen to tell a client connected before the user chose another default
// output nothing of it, while a client connected afterwards is told the new one. Here the watcher's listener
// stays on a server whose default never changes, and every client connected afterwards reaches another whose
// default differs: the watcher must follow that all the same.
TEST(AudioDevices, DefaultOutputIsFollowedWithoutTheServerAnnouncingIt) {
  test::PrivatePulse heard({"module-null-sink sink_name=first"});
  DefaultOutputWatcher watcher;
  const uint32_t before = watcher.defaultOutput();
  ASSERT_NE(before, 0U);

  test::PrivatePulse unannounced({"module-null-sink sink_name=first", "module-null-sink sink_name=second"});
  test::pactl({"set-default-sink", "second"});
  const auto second = AudioDevices::defaultOutput();
  ASSERT_TRUE(second && second->uid == QStringLiteral("second"));
  ASSERT_NE(second->id, before);
  EXPECT_TRUE(test::waitFor([&] { return watcher.defaultOutput() == second->id; }));
}

TEST(AudioDevices, VanishedServerGivesEmptyAnswers) {
  test::PrivatePulse server({"module-null-sink sink_name=private_sink"});
  ASSERT_FALSE(AudioDevices::outputs().isEmpty());
  server.kill();
  EXPECT_TRUE(AudioDevices::outputs().isEmpty());
  EXPECT_FALSE(AudioDevices::defaultOutput());
}

// A socket that takes connections and never says a word, as a hung server does.
class SilentServer {
 public:
  explicit SilentServer(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    listening_ = ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(socket_, 4) == 0;
  }
  ~SilentServer() { ::close(socket_); }
  bool listening() const { return listening_; }

 private:
  int socket_;
  bool listening_ = false;
};

TEST(AudioDevices, ServerThatNeverAnswersTimesOutToEmptyAnswers) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("native")).toStdString();
  SilentServer silent(path);
  ASSERT_TRUE(silent.listening());
  test::ScopedEnv server("PULSE_SERVER", "unix:" + path);
  EXPECT_TRUE(AudioDevices::outputs().isEmpty());
  SystemTap tap;
  auto activated = tap.activate(TapTarget::allOutput(), 0);
  ASSERT_FALSE(activated);
  EXPECT_EQ(activated.error(), QStringLiteral("pa_context_connect failed: Timeout"));
}

}  // namespace
}  // namespace minutari::app
