#pragma once

#include "tests/system/UserSession.h"

#include <QString>

namespace minutari::system_test {

// Leaves one saved meeting in the user's library the way a user makes one: the application started with
// onboarding done, "Record" and then "Stop" in the popover after a few seconds, and "Quit". An empty text
// when it went well, else what went wrong and what the application said.
QString recordShortMeeting(const UserSession& user);

}  // namespace minutari::system_test
