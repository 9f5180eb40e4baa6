#include "tests/system/DemoLibrary.h"

namespace minutari::system_test {

void DemoLibraryTest::SetUp() {
  ASSERT_TRUE(writeUserDefaults(user, {{QStringLiteral("MnutaDemoMode"), true}}));
  run = std::make_unique<MinutariRun>(user, QStringList());
  screen = std::make_unique<ScreenUser>(*run);
  ASSERT_TRUE(screen->ready()) << log();
}

}  // namespace minutari::system_test
