// Every control a person acts on, in every window a person reaches, has a name a screen reader can read
// out: the popover, the library window with a meeting open, each settings tab and each onboarding page,
// walked over the accessibility bus as a screen reader walks them.
#include "tests/app/support/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/DemoLibrary.h"
#include "tests/system/ModelShelf.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"
#include "tests/system/WindowTour.h"

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

// The controls of `window` without a name, each as "<where>: <role> (<tooltip>)".
QStringList unnamedControls(const AccessibleNode& window, const QString& where) {
  QStringList unnamed;
  window.walk([&](const AccessibleNode& node) {
    if (!isControl(node) || !node.name().trimmed().isEmpty()) return;
    unnamed.append(QStringLiteral("%1: %2 (%3)").arg(where, node.role(), node.description()));
  });
  return unnamed;
}

using AccessibleNames = DemoLibraryTest;

TEST_F(AccessibleNames, EveryControlOfThePopoverLibrarySettingsAndOnboardingHasAName) {
  QStringList unnamed;
  const QString toured = tourWindows(*screen, [&](const AccessibleNode& window, const QString& where) {
    // The popover's window too: a screen reader names the window the focus moves into.
    if (where == QStringLiteral("popover")) {
      EXPECT_EQ(window.name(), QStringLiteral("Minutari"));
    }
    unnamed << unnamedControls(window, where);
  });
  ASSERT_EQ(toured, QString()) << log();
  {
    // A first start of another user: the onboarding, page by page.
    const UserSession newcomer;
    const ModelShelf shelf;
    MinutariRun run(newcomer, {shelf.fetchingHere()});
    const ScreenUser screen(run);
    ASSERT_TRUE(screen.ready()) << run.log().toStdString();
    const auto onboarding = screen.window(QStringLiteral("Welcome to Minutari"));
    ASSERT_TRUE(onboarding) << run.log().toStdString();
    const QString toured = tourOnboarding(*onboarding, [&](const AccessibleNode& window, const QString& where) {
      unnamed << unnamedControls(window, where);
    });
    ASSERT_EQ(toured, QString()) << run.log().toStdString();
  }
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace minutari::system_test
