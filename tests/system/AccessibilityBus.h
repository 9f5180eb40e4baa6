#pragma once

#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/PrivateBus.h"

namespace minutari::system_test {

// The desktop's accessibility bus announced on a session bus of the test's own (org.a11y.Bus, python3-dbusmock),
// as the bus launcher announces it on the session bus the test services run: an application started on the
// test's bus then shows itself on the same accessibility bus the tests read. Qt finds that bus only through
// its session bus; the address the launcher also leaves on the display's root window reaches Qt too late.
class AccessibilityBusAnnouncer {
 public:
  explicit AccessibilityBusAnnouncer(const test::PrivateBus& bus);

  bool running() const { return running_; }

 private:
  test::OwnedProcess mock_;
  bool running_ = false;
};

}  // namespace minutari::system_test
