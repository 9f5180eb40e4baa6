#pragma once

#include "tests/system/ModelShelf.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <optional>
#include <string>

namespace minutari::system_test {

// A new user's first start: the application with nothing set up yet, fetching its models from a shelf of the
// test's own, seen on the accessibility bus with its onboarding window.
class FirstStart {
 public:
  FirstStart();

  // The onboarding window once it shows; nothing when the application did not come up or show it.
  const std::optional<AccessibleNode>& onboarding() const { return onboarding_; }
  std::string log() const { return run_.log().toStdString(); }
  const ScreenUser& screen() const { return screen_; }

 private:
  UserSession user_;
  ModelShelf shelf_;
  MinutariRun run_;
  ScreenUser screen_;
  std::optional<AccessibleNode> onboarding_;
};

}  // namespace minutari::system_test
