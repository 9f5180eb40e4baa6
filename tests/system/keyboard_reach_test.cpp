// Every window worked with the keyboard alone, as a person who cannot use a mouse works it: Tab takes the
// focus to every control in turn, and each control looks different on the screen while it has the focus
// than once the focus has moved on.
#include "tests/app/support/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/DemoLibrary.h"
#include "tests/system/ScreenPixels.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"
#include "tests/system/WindowTour.h"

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
// stands for them. Menus are not on Tab's way, a link is reached through the text it is in, and a button in a
// text field (its magnifier) puts the focus in the field.
const QStringList items{QStringLiteral("list item"), QStringLiteral("tree item"), QStringLiteral("table cell"),
                        QStringLiteral("page tab")};

// The buttons of a choice of one are one stop for Tab, and the arrow keys choose among them: the player's
// tracks. Their group stands for them, as a list for its items.
bool inChoiceOfOne(const AccessibleNode& node) {
  static const QStringList choiceOfOne{QStringLiteral("Mic"), QStringLiteral("System"), QStringLiteral("Both")};
  return choiceOfOne.contains(node.name());
}

// What stands for `node` on Tab's way: its list or group for an item or a button of a choice.
std::optional<AccessibleNode> stopOf(const AccessibleNode& node) {
  return items.contains(node.role()) || inChoiceOfOne(node) ? node.parent() : node;
}

bool inTextField(const AccessibleNode& node) {
  const std::optional<AccessibleNode> above = node.parent();
  return above && above->role() == QStringLiteral("text");
}

std::vector<AccessibleNode> tabStops(const AccessibleNode& window) {
  static const QStringList elsewhere{QStringLiteral("menu item"), QStringLiteral("check menu item"),
                                     QStringLiteral("radio menu item"), QStringLiteral("link")};
  std::vector<AccessibleNode> stops;
  window.walk([&](const AccessibleNode& node) {
    if (!isControl(node) || !node.enabled() || elsewhere.contains(node.role()) || inTextField(node)) return;
    const std::optional<AccessibleNode> stop = stopOf(node);
    if (stop && !holds(stops, *stop)) stops.push_back(*stop);
  });
  return stops;
}

// What a round of Tab presses through `window` found: the controls it did not reach, and those whose focus
// did not show.
struct TabRound {
  QStringList unreached;
  QStringList focusUnseen;
  // Each control the focus came to, as "<where>: <role> \"<name>\"".
  QStringList reached;

  void add(const TabRound& other) {
    unreached << other.unreached;
    focusUnseen << other.focusUnseen;
    reached << other.reached;
  }
};

// The object with the focus. A widget shows itself focused while the one it hands the focus to has it: a tab
// widget for its tab bar, which has it for its current tab, and a text's viewport (a filler) for the text.
// So the innermost focused object that is not a filler. A list's current item shows itself focused even while
// the list has not the focus.
std::optional<AccessibleNode> focusedIn(const AccessibleNode& window) {
  const auto focused = [](const AccessibleNode& node) {
    if (!node.focused()) return false;
    const std::optional<AccessibleNode> container = items.contains(node.role()) ? node.parent() : std::nullopt;
    return !container || container->focused();
  };
  std::optional<AccessibleNode> innermost;
  for (std::optional<AccessibleNode> inner = window.find(focused); inner; inner = inner->find(focused)) {
    if (inner->role() != QStringLiteral("filler")) innermost = inner;
  }
  return innermost;
}

// Presses Tab once and returns the object the focus went to; nothing when it stayed on `current`. A text is
// one stop however many links it holds: the caret keys reach them inside it.
std::optional<AccessibleNode> pressTab(const AccessibleNode& window, const AccessibleNode& current) {
  std::optional<AccessibleNode> next;
  const bool moved = pressKey(QStringLiteral("Tab")) &&
                     waitUntil([&] { return (next = focusedIn(window)).has_value() && !(*next == current); }, minute);
  return moved ? next : std::nullopt;
}

TabRound tabThrough(const AccessibleNode& window, const QString& where) {
  const auto focusedNow = [&] { return focusedIn(window); };
  std::optional<AccessibleNode> current = focusedNow();
  if (!current) {
    pressKey(QStringLiteral("Tab"));
    waitUntil([&] { return (current = focusedNow()).has_value(); }, minute);
  }
  TabRound round;
  std::vector<AccessibleNode> reached;
  for (int step = 0; current && step < mostSteps; ++step) {
    const QRect shown = window.extents();
    const QImage before = screenPixels(shown);
    const std::optional<AccessibleNode> next = pressTab(window, *current);
    if (!next) {
      round.unreached.append(where + QStringLiteral(": the focus stays on ") + described(*current));
      break;
    }
    // The focus shows where the control the focus came to looks different than just before.
    const QRect place = next->extents().intersected(shown);
    const QImage unfocused = before.copy(place.translated(-shown.topLeft()));
    if (!waitUntil([&] { return screenPixels(place) != unfocused; }, 10'000)) {
      round.focusUnseen.append(where + QStringLiteral(": ") + described(*next));
    }
    // The focus on an item is its container's too.
    for (const std::optional<AccessibleNode>& control : {std::optional<AccessibleNode>(*current), stopOf(*current)}) {
      if (!control || holds(reached, *control)) continue;
      reached.push_back(*control);
      round.reached.append(where + QStringLiteral(": ") + described(*control));
    }
    if (holds(reached, *next)) break;
    current = next;
  }
  for (const AccessibleNode& stop : tabStops(window)) {
    if (!holds(reached, stop)) round.unreached.append(where + QStringLiteral(": ") + described(stop));
  }
  return round;
}

void expectEveryStopReachedAndShown(const TabRound& all) {
  EXPECT_TRUE(all.unreached.isEmpty()) << "not reached by Tab:\n" << all.unreached.join(QLatin1Char('\n')).toStdString()
                                       << "\nreached:\n" << all.reached.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(all.focusUnseen.isEmpty()) << "focus not shown:\n" << all.focusUnseen.join(QLatin1Char('\n')).toStdString();
}

// Controls each round must come to, whatever else the windows hold: those Tab once passed by or stopped
// short of.
const QStringList mustReach{
    QStringLiteral("library: list \"Meetings\""),
    QStringLiteral("library: text \"Search meetings\""),
    QStringLiteral("library: text \"Add tag…\""),
    QStringLiteral("library: push button \"Play\""),
    QStringLiteral("library: push button \"Copy transcript\""),
    QStringLiteral("library: label \"Transcript\""),
    QStringLiteral("settings, General: page tab \"General\""),
};

using KeyboardReach = DemoLibraryTest;

TEST_F(KeyboardReach, TabReachesEveryControlOfEveryWindowAndShowsWhereTheFocusIs) {
  TabRound all;
  const QString toured = tourWindows(*screen, [&](const AccessibleNode& window, const QString& where) {
    const TabRound round = tabThrough(window, where);
    all.add(round);
  });
  ASSERT_EQ(toured, QString()) << log();
  for (const QString& control : mustReach) {
    if (!all.reached.contains(control)) all.unreached.append(control);
  }
  expectEveryStopReachedAndShown(all);
}

}  // namespace
}  // namespace minutari::system_test
