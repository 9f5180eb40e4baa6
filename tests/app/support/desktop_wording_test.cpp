#include "app/support/DesktopWording.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

TEST(DesktopWording, MacTextsSpeakOfThisDesktop) {
  const std::pair<const char*, const char*> cases[] = {
      {"Runs on this Mac.", "Runs on this computer."},
      {"Local models run on this Mac with Metal. Pick one.", "Local models run on this computer. Pick one."},
      {"only sensible on high-memory Macs.", "only sensible on high-memory machines."},
      {"exceeds this Mac's 16.8 GB", "exceeds this computer's 16.8 GB"},
      {"Stored in macOS Keychain. Press Enter to save.", "Stored in the system keyring. Press Enter to save."},
      {"Kept in your Keychain.", "Kept in your keyring."},
      {"Grant it in System Settings, then relaunch the app.", "Grant it in system settings, then relaunch the app."},
      {"Press \u2318, to open Settings", "Press Ctrl+, to open Settings"},
      {"Nothing Mac-like here.", "Nothing Mac-like here."},
  };
  for (const auto& [mac, desktop] : cases) EXPECT_EQ(desktopWording(QString::fromUtf8(mac)), QString::fromUtf8(desktop));
}

}  // namespace
}  // namespace minutari::app
