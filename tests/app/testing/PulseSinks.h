#pragma once

#include "tests/app/testing/Wait.h"
#include "tests/support/env.hpp"
#include "tests/support/pulse_fixtures.hpp"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace minutari::test {

// A null sink of the test's own on the shared daemon, unloaded at scope exit.
class NullSink {
 public:
  // `soundCard` marks it as a sound card (device.class "sound"), so it does not count as virtual.
  NullSink(const std::string& description, uint32_t rate, bool soundCard);

  const std::string& name() const { return name_; }
  // Its device id in the application's numbering (the sink's index plus one).
  uint32_t deviceID() const { return deviceId_; }
  std::string monitor() const { return name_ + ".monitor"; }
  void unload() { module_.unload(); }

 private:
  std::string name_;
  PulseModule module_;
  uint32_t deviceId_ = 0;
};

// A PulseAudio daemon of the test's own, started outside the desktop session: on the session bus it would
// claim the name every such daemon wants ("org.PulseAudio1"), and the daemons of tests running at the same
// time would fail. The session stays out of reach for the scope.
class PrivatePulse {
 public:
  explicit PrivatePulse(const std::vector<std::string>& modules) : server_(modules) {}
  void kill() { server_.kill(); }
  void restart() { server_.restart(); }

 private:
  ScopedEnv noBus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  ScopedEnv noDisplay_{"DISPLAY", std::nullopt};
  PrivatePulseServer server_;
};

// An audio server of the test's own whose default output is a sound card named "Speakers", so that no
// other test moves the default under this one. Unlike `PrivatePulse` the display and the session bus stay
// reachable; they are hidden only while the daemon starts, which is when it would claim its bus name.
class OwnAudioServer {
 public:
  OwnAudioServer();
  const NullSink& speakers() const { return *speakers_; }

 private:
  std::unique_ptr<PrivatePulseServer> server_;
  std::unique_ptr<NullSink> speakers_;
};

}  // namespace minutari::test
