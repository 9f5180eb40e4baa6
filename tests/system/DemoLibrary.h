#pragma once

// Before any failure message is formed: every file of the binary must print Qt texts as text, or the
// linker may keep a byte-by-byte printer of a file that did not know how.
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace minutari::system_test {

// The application started on its demo library, as a user who switched demo mode on earlier left it: thirty
// finished meetings with their tracks, summaries and tags, and no recording to wait for. Seen on the
// accessibility bus.
class DemoLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string log() const { return run ? run->log().toStdString() : std::string(); }

  UserSession user;
  std::unique_ptr<MinutariRun> run;
  std::unique_ptr<ScreenUser> screen;
};

}  // namespace minutari::system_test
