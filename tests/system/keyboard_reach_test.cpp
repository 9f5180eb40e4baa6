// The popover worked with the keyboard alone, as a person who cannot use a mouse works it: Tab takes the
// focus to every control in turn, and each control looks different on the screen while it has the focus
// than once the focus has moved on.
#include "tests/app/support/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/RecordedMeeting.h"
#include "tests/system/ScreenPixels.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;
// Far more steps than any window has controls: a round that does not come back by then is stuck.
constexpr int mostSteps = 300;

QString described(const AccessibleNode& node) { return QStringLiteral("%1 \"%2\"").arg(node.role(), node.name()); }

bool holds(const std::vector<AccessibleNode>& nodes, const AccessibleNode& node) {
  return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// The controls of `window` Tab should stop at: every control a person works, except items, which the arrow
// keys reach inside their list, tree or tab bar once Tab has brought the focus there, so that the container
// stands for them. Menus are not on Tab's way, and a link is reached through the text it is in.
const QStringList items{QStringLiteral("list item"), QStringLiteral("tree item"), QStringLiteral("page tab")};

std::vector<AccessibleNode> tabStops(const AccessibleNode& window) {
  static const QStringList elsewhere{QStringLiteral("menu item"), QStringLiteral("check menu item"),
                                     QStringLiteral("radio menu item"), QStringLiteral("link")};
  std::vector<AccessibleNode> stops;
  window.walk([&](const AccessibleNode& node) {
    if (!isControl(node) || !node.enabled() || elsewhere.contains(node.role())) return;
    const std::optional<AccessibleNode> stop = items.contains(node.role()) ? node.parent() : node;
    if (stop && !holds(stops, *stop)) stops.push_back(*stop);
  });
  return stops;
}

// What a round of Tab presses through `window` found: the controls it did not reach, and those whose focus
// did not show.
struct TabRound {
  QStringList unreached;
  QStringList focusUnseen;
};

TabRound tabThrough(const AccessibleNode& window, const QString& where) {
  const auto focusedNow = [&] { return window.find([](const AccessibleNode& node) { return node.focused(); }); };
  std::optional<AccessibleNode> current = focusedNow();
  if (!current) {
    pressKey(QStringLiteral("Tab"));
    waitUntil([&] { return (current = focusedNow()).has_value(); }, minute);
  }
  TabRound round;
  std::vector<AccessibleNode> reached;
  for (int step = 0; current && step < mostSteps; ++step) {
    const QRect place = current->extents();
    const QByteArray focusedLook = screenPixels(place);
    std::optional<AccessibleNode> next;
    if (!pressKey(QStringLiteral("Tab")) ||
        !waitUntil([&] { return (next = focusedNow()).has_value() && !(*next == *current); }, minute)) {
      round.unreached.append(where + QStringLiteral(": the focus stays on ") + described(*current));
      break;
    }
    if (!waitUntil([&] { return screenPixels(place) != focusedLook; }, 10'000)) {
      round.focusUnseen.append(where + QStringLiteral(": ") + described(*current));
    }
    reached.push_back(*current);
    // The focus on an item is its container's.
    if (const auto container = items.contains(current->role()) ? current->parent() : std::nullopt) reached.push_back(*container);
    if (holds(reached, *next)) break;
    current = next;
  }
  for (const AccessibleNode& stop : tabStops(window)) {
    if (!holds(reached, stop)) round.unreached.append(where + QStringLiteral(": ") + described(stop));
  }
  return round;
}

using KeyboardReach = OneMeetingLibraryTest;

TEST_F(KeyboardReach, TabReachesEveryControlOfThePopoverAndShowsWhereTheFocusIs) {
  const auto popover = screen->openPopover();
  ASSERT_TRUE(popover) << log();
  const TabRound round = tabThrough(*popover, QStringLiteral("popover"));
  EXPECT_TRUE(round.unreached.isEmpty()) << "not reached by Tab:\n" << round.unreached.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(round.focusUnseen.isEmpty()) << "focus not shown:\n" << round.focusUnseen.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace minutari::system_test
