#pragma once

#include "tests/support/pulse_fixtures.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>
#include <string>

namespace minutari::test {

// A null sink of the test's own on the shared daemon, unloaded at scope exit.
class NullSink {
 public:
  // `soundCard` marks it as a sound card (device.class "sound"), so it does not count as virtual.
  NullSink(const std::string& description, uint32_t rate, bool soundCard);

  const std::string& name() const { return name_; }
  // Its device id in the application's numbering (the sink's index plus one).
  uint32_t deviceId() const { return deviceId_; }
  std::string monitor() const { return name_ + ".monitor"; }
  void unload() { module_.unload(); }

 private:
  std::string name_;
  PulseModule module_;
  uint32_t deviceId_ = 0;
};

// Processes Qt events until `condition` holds or `limitMs` passes; returns whether it held.
bool waitFor(const std::function<bool()>& condition, int limitMs = 10000);

}  // namespace minutari::test
