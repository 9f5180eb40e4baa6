#pragma once

// Before any failure message is formed: every file of the binary must print Qt texts as text, or the
// linker may keep a byte-by-byte printer of a file that did not know how.
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/ModelShelf.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace minutari::system_test {

// Presses "Record" in the popover, which must be open, and waits for the recording to hold two seconds of
// microphone audio; its meeting, or an empty text when none came.
QString recordFromPopover(const UserSession& user, const ScreenUser& screen);

// Leaves one saved and transcribed meeting in the user's library the way a user makes one: the application
// started with onboarding done and the shelf's models in the library as a user who fetched them before has
// them, "Record" and then "Stop" in the popover after a few seconds, the transcription waited for, and
// "Quit". Later starts find nothing left to do. An empty text when it went well, else what went wrong and
// what the application said.
QString recordShortMeeting(const UserSession& user, const ModelShelf& shelf);

// A library holding one meeting made by recordShortMeeting, and the application started on it again, seen
// on the accessibility bus.
class OneMeetingLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string log() const { return run ? run->log().toStdString() : std::string(); }

  UserSession user;
  const ModelShelf shelf;
  std::unique_ptr<MinutariRun> run;
  std::unique_ptr<ScreenUser> screen;
};

}  // namespace minutari::system_test
