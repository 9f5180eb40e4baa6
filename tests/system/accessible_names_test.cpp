// Every control a person acts on, in every window a person reaches, has a name a screen reader can read
// out: the popover, the library window with a meeting open, each settings tab and each onboarding page,
// walked over the accessibility bus as a screen reader walks them.
#include "tests/app/support/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/RecordedMeeting.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

// Roles of the controls a person works; a text is one only where it can be edited.
bool actionable(const AccessibleNode& node) {
  static const QStringList roles{
      QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("radio button"),
      QStringLiteral("check box"),   QStringLiteral("menu item"),     QStringLiteral("check menu item"),
      QStringLiteral("radio menu item"), QStringLiteral("combo box"), QStringLiteral("list item"),
      QStringLiteral("tree item"),   QStringLiteral("page tab"),      QStringLiteral("slider"),
      QStringLiteral("spin button"), QStringLiteral("link")};
  const QString role = node.role();
  if (role == QStringLiteral("text") || role == QStringLiteral("entry") || role == QStringLiteral("password text")) {
    return node.editable();
  }
  return roles.contains(role);
}

// The controls of `window` without a name, each as "<where>: <role> (<tooltip>)".
QStringList unnamedControls(const AccessibleNode& window, const QString& where) {
  QStringList unnamed;
  window.walk([&](const AccessibleNode& node) {
    if (!actionable(node) || !node.name().trimmed().isEmpty()) return;
    unnamed.append(QStringLiteral("%1: %2 (%3)").arg(where, node.role(), node.description()));
  });
  return unnamed;
}

TEST(AccessibleNames, EveryControlOfThePopoverLibrarySettingsAndOnboardingHasAName) {
  UserSession user;
  ASSERT_EQ(recordShortMeeting(user), QString());
  QStringList unnamed;
  {
    MinutariRun run(user, quietStart());
    const ScreenUser screen(run);
    ASSERT_TRUE(screen.ready()) << run.log().toStdString();
    const auto popover = screen.openPopover();
    ASSERT_TRUE(popover) << run.log().toStdString();
    unnamed << unnamedControls(*popover, QStringLiteral("popover"));

    ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Open Library")));
    const auto library = screen.window(QStringLiteral("Library"));
    ASSERT_TRUE(library) << run.log().toStdString();
    const auto meetingRow = waitForObject(*library, [](const AccessibleNode& node) { return node.role() == QStringLiteral("list item"); }, minute);
    ASSERT_TRUE(meetingRow) << run.log().toStdString();
    // A row's one action toggles its selection.
    if (!meetingRow->selected()) {
      ASSERT_TRUE(meetingRow->act(QStringLiteral("Toggle")));
    }
    ASSERT_TRUE(waitForObject(*library, [](const AccessibleNode& node) { return node.name() == QStringLiteral("Copy transcript"); }, minute));
    unnamed << unnamedControls(*library, QStringLiteral("library"));

    ASSERT_TRUE(screen.openPopover());
    ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Settings")));
    const auto settings = screen.window(QStringLiteral("Settings"));
    ASSERT_TRUE(settings) << run.log().toStdString();
    QStringList tabs;
    settings->walk([&](const AccessibleNode& node) {
      if (node.role() == QStringLiteral("page tab")) tabs.append(node.name());
    });
    ASSERT_FALSE(tabs.isEmpty());
    for (const QString& tab : tabs) {
      ASSERT_TRUE(screen.press(QStringLiteral("page tab"), tab)) << tab.toStdString();
      unnamed << unnamedControls(*settings, QStringLiteral("settings, ") + tab);
    }
  }
  {
    // A first start: the onboarding, page by page.
    ASSERT_TRUE(writeSettings(user, {}));
    MinutariRun run(user, quietStart());
    const ScreenUser screen(run);
    ASSERT_TRUE(screen.ready()) << run.log().toStdString();
    const auto onboarding = screen.window(QStringLiteral("Welcome to Minutari"));
    ASSERT_TRUE(onboarding) << run.log().toStdString();
    for (int page = 1; page <= 12; ++page) {
      unnamed << unnamedControls(*onboarding, QStringLiteral("onboarding page %1").arg(page));
      const auto forward = onboarding->find([](const AccessibleNode& node) {
        return node.role() == QStringLiteral("push button") &&
               (node.name() == QStringLiteral("Get started") || node.name() == QStringLiteral("Continue"));
      });
      if (!forward || !forward->enabled()) break;
      ASSERT_TRUE(forward->act());
    }
  }
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace minutari::system_test
