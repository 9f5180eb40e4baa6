// Every window worked with the keyboard alone, as a person who cannot use a mouse works it: Tab takes the
// focus to every control in turn, and each control looks different on the screen while it has the focus
// than once the focus has moved on; in Settings' General tab and in a meeting's detail, it goes in reading order.
#include "tests/app/testing/FocusOrder.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/DemoLibrary.h"
#include "tests/system/FirstStart.h"
#include "tests/system/LibraryFiles.h"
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

// The radio buttons of a choice of one are one stop for Tab, and the arrow keys choose among them (the
// player's tracks, the summary's service). Their group stands for them, as a list for its items.
const QString radioButton = QStringLiteral("radio button");

// What stands for `node` on Tab's way: its list or group for an item or a button of a choice.
std::optional<AccessibleNode> stopOf(const AccessibleNode& node) {
  return items.contains(node.role()) || node.role() == radioButton ? node.parent() : node;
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
  // The controls the focus came to, in Tab's order.
  std::vector<AccessibleNode> order;

  void add(const TabRound& other) {
    unreached << other.unreached;
    focusUnseen << other.focusUnseen;
    reached << other.reached;
    order.insert(order.end(), other.order.begin(), other.order.end());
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
    EXPECT_TRUE(waitUntil([&] { return (current = focusedNow()).has_value(); }, minute)) << where.toStdString();
  }
  TabRound round;
  std::vector<AccessibleNode> reached;
  for (int step = 0; current && step < mostSteps; ++step) {
    round.order.push_back(*current);
    const QRect shown = window.extents();
    const QImage before = screenPixels(shown);
    const std::optional<AccessibleNode> next = pressTab(window, *current);
    if (!next) {
      // Right where the window has no other control to go to (a page with one button).
      const std::vector<AccessibleNode> stops = tabStops(window);
      if (stops.size() != 1 || !(stops.front() == *current)) {
        round.unreached.append(where + QStringLiteral(": the focus stays on ") + described(*current));
      }
      reached.push_back(*current);
      round.reached.append(where + QStringLiteral(": ") + described(*current));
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
    QStringLiteral("library: push button \"New folder\""),
    QStringLiteral("library: push button \"New bookmark folder\""),
    QStringLiteral("library: list \"Meetings\""),
    QStringLiteral("library: text \"Search meetings\""),
    QStringLiteral("library: text \"Add tag…\""),
    QStringLiteral("library: push button \"Play\""),
    QStringLiteral("library: push button \"Copy transcript\""),
    QStringLiteral("library: text \"Transcript\""),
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

// The part of a round of Tab (`order`, which comes round to its start) that `inside` holds for, from where Tab
// enters it to where it leaves, each control where it shows now: read once the round is over, so that all are
// read with the page scrolled alike.
QList<app::test::PlacedControl> passThrough(const std::vector<AccessibleNode>& order,
                                            const std::function<bool(const AccessibleNode&)>& inside) {
  const auto size = static_cast<qsizetype>(order.size());
  const auto at = [&](qsizetype index) -> const AccessibleNode& { return order.at(static_cast<size_t>((index + size) % size)); };
  qsizetype entry = 0;
  for (qsizetype index = 0; index < size; ++index) {
    if (inside(at(index)) && !inside(at(index - 1))) {
      entry = index;
      break;
    }
  }
  QList<app::test::PlacedControl> part;
  for (qsizetype step = 0; step < size && inside(at(entry + step)); ++step) {
    part.append({described(at(entry + step)), at(entry + step).extents()});
  }
  return part;
}

TEST_F(KeyboardReach, TabFollowsReadingOrderInTheGeneralSettingsAndInAMeetingsDetail) {
  QStringList breaks;
  QStringList walked;
  const QString toured = tourWindows(*screen, [&](const AccessibleNode& window, const QString& where) {
    std::function<bool(const AccessibleNode&)> inside;
    if (where == QStringLiteral("settings, General")) {
      // The tab's page, which scrolls under its tab bar.
      inside = [](const AccessibleNode& node) { return node.role() != QStringLiteral("page tab"); };
    } else if (where == QStringLiteral("library")) {
      // The detail: everything right of the meetings list.
      const auto list = window.find(QStringLiteral("list"), QStringLiteral("Meetings"));
      if (!list) return breaks.append(QStringLiteral("library: no meetings list"));
      const int detailLeft = list->extents().right() + 1;
      inside = [detailLeft](const AccessibleNode& node) { return node.extents().left() >= detailLeft; };
    } else {
      return;
    }
    const QList<app::test::PlacedControl> part = passThrough(tabThrough(window, where).order, inside);
    // Far fewer stops than either has would mean Tab left it early.
    if (part.size() < 8) breaks.append(QStringLiteral("%1: Tab passes only %2 controls").arg(where).arg(part.size()));
    for (const QString& pair : app::test::readingOrderBreaks(part)) breaks.append(where + QStringLiteral(": ") + pair);
    for (const auto& control : part) walked.append(where + QStringLiteral(": ") + control.described);
  });
  ASSERT_EQ(toured, QString()) << log();
  EXPECT_TRUE(breaks.isEmpty()) << "out of reading order:\n" << breaks.join(QLatin1Char('\n')).toStdString()
                                << "\nTab's order:\n" << walked.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace minutari::system_test

namespace minutari::system_test {
namespace {

// Presses Tab until the focus is on a radio button; it, or nothing when Tab comes round without one.
std::optional<AccessibleNode> tabToAChoiceOfOne(const AccessibleNode& window) {
  std::optional<AccessibleNode> current = focusedIn(window);
  for (int step = 0; current && current->role() != radioButton && step < mostSteps; ++step) {
    current = pressTab(window, *current);
  }
  return current && current->role() == radioButton ? current : std::nullopt;
}

// The arrow keys choose within the choice of one on `window`: Right gives the focus and the choice to the
// next button and unchooses the one before, Left gives them back. What went wrong, else an empty text.
QString arrowsChooseWithin(const AccessibleNode& window, const QString& where) {
  const std::optional<AccessibleNode> first = tabToAChoiceOfOne(window);
  if (!first) return where + QStringLiteral(": Tab reaches no choice of one");
  if (!first->checked() && !(pressKey(QStringLiteral("space")) && waitUntil([&] { return first->checked(); }, minute))) {
    return where + QStringLiteral(": Space does not choose ") + described(*first);
  }
  std::optional<AccessibleNode> next;
  const bool moved = pressKey(QStringLiteral("Right")) && waitUntil([&] {
    next = focusedIn(window);
    return next && !(*next == *first) && next->role() == radioButton && next->checked() && !first->checked();
  }, minute);
  if (!moved) return where + QStringLiteral(": Right does not choose the button after ") + described(*first);
  const bool back = pressKey(QStringLiteral("Left")) && waitUntil([&] {
    const std::optional<AccessibleNode> focused = focusedIn(window);
    return focused && *focused == *first && first->checked() && !next->checked();
  }, minute);
  return back ? QString() : where + QStringLiteral(": Left does not choose ") + described(*first) + QStringLiteral(" again");
}

// The controls of the onboarding Tab passed by or stopped short of.
const QStringList mustReachInTheOnboarding{
    QStringLiteral("onboarding page 1: push button \"Get started\""),
    QStringLiteral("onboarding page 2: push button \"Continue\""),
    QStringLiteral("onboarding page 6: push button \"Back\""),
    QStringLiteral("onboarding page 6: push button \"Continue\""),
    QStringLiteral("onboarding page 8: push button \"Finish\""),
};

// A first start's onboarding walked with the keyboard alone: Tab round every page, the arrow keys in the
// choice of the summary's service, and Return to go on to the next page, up to the page that finishes.
TEST(KeyboardReachOnboarding, TabReachesEveryControlOfEveryPageTheArrowsChooseAndReturnLeadsOn) {
  const FirstStart newcomer;
  const std::optional<AccessibleNode>& onboarding = newcomer.onboarding();
  ASSERT_TRUE(onboarding) << newcomer.log();
  constexpr int mostPages = 12;
  TabRound all;
  QStringList choices;
  for (int page = 1; page <= mostPages; ++page) {
    const QString where = QStringLiteral("onboarding page %1").arg(page);
    TabRound round = tabThrough(*onboarding, where);
    // A page may still change while it is walked: a control it shows late (a download's "Retry") gets a
    // second round, which a control Tab never reaches fails too.
    if (!round.unreached.isEmpty()) round = tabThrough(*onboarding, where);
    all.add(round);
    if (onboarding->find(radioButton, QStringLiteral("Off"))) choices << arrowsChooseWithin(*onboarding, where);
    const auto forward = onboarding->find([](const AccessibleNode& node) {
      return node.role() == QStringLiteral("push button") &&
             (node.name() == QStringLiteral("Get started") || node.name() == QStringLiteral("Continue"));
    });
    if (!forward) break;
    ASSERT_TRUE(forward->enabled()) << where.toStdString() << " has no way on";
    // Each page tells what it is about in its own words.
    const QStringList shown = namesOf(*onboarding, QStringLiteral("label"));
    ASSERT_TRUE(pressKey(QStringLiteral("Return")) &&
                waitUntil([&] { return namesOf(*onboarding, QStringLiteral("label")) != shown; }, minute))
        << where.toStdString() << ": Return did not lead on";
  }
  for (const QString& control : mustReachInTheOnboarding) {
    if (!all.reached.contains(control)) all.unreached.append(control);
  }
  expectEveryStopReachedAndShown(all);
  EXPECT_EQ(choices, QStringList{QString()});
}

}  // namespace
}  // namespace minutari::system_test

namespace minutari::system_test {
namespace {

bool inSidebar(const AccessibleNode& node) {
  const std::optional<AccessibleNode> above = node.parent();
  return above && above->name() == QStringLiteral("Sidebar");
}

// Presses Tab (or `keys`) until the focus is on an object `match` holds for; it, or nothing when the focus
// comes round without one.
std::optional<AccessibleNode> moveFocusTo(const AccessibleNode& window, const std::function<bool(const AccessibleNode&)>& match,
                                          const QString& keys = QStringLiteral("Tab")) {
  std::optional<AccessibleNode> current = focusedIn(window);
  for (int step = 0; step < mostSteps && !(current && match(*current)); ++step) {
    const std::optional<AccessibleNode> before = current;
    if (!pressKey(keys) ||
        !waitUntil([&] { return (current = focusedIn(window)).has_value() && !(before && *current == *before); }, minute)) {
      return std::nullopt;
    }
  }
  return current && match(*current) ? current : std::nullopt;
}

std::function<bool(const AccessibleNode&)> pushButton(const QString& name) {
  return [name](const AccessibleNode& node) { return node.role() == QStringLiteral("push button") && node.name() == name; };
}

// The sidebar's rows the focus goes to with Home and then Down, each chosen as the focus comes: their names,
// or what went wrong.
QStringList walkedByArrows(const AccessibleNode& window, const QStringList& expected) {
  QStringList walked;
  for (qsizetype step = 0; step < expected.size(); ++step) {
    std::optional<AccessibleNode> row;
    const bool came = pressKey(step == 0 ? QStringLiteral("Home") : QStringLiteral("Down")) && waitUntil([&] {
      row = focusedIn(window);
      return row && inSidebar(*row) && row->name() == expected[step] && row->selected();
    }, minute);
    if (!came) {
      walked.append(QStringLiteral("then not %1 but %2").arg(expected[step], row ? described(*row) : QStringLiteral("nothing")));
      return walked;
    }
    walked.append(row->name());
  }
  return walked;
}

// A library with nothing in it yet, worked with the keyboard alone: the arrows walk the sidebar's rows from end
// to end across the sections, Tab goes on from the rows to each add button with the focus on it as a screen
// reader is told, and the first folder is made with keys.
TEST(KeyboardReachSidebar, ArrowsWalkEveryRowAndTheFirstFolderIsMadeWithKeys) {
  UserSession user;
  ASSERT_TRUE(writeSettings(user, {{QStringLiteral("onboarding_complete"), true}}));
  MinutariRun run(user, {});
  const ScreenUser screen(run);
  ASSERT_TRUE(screen.ready()) << run.log().toStdString();
  const std::optional<AccessibleNode> library = screen.openLibrary();
  ASSERT_TRUE(library) << run.log().toStdString();

  ASSERT_TRUE(moveFocusTo(*library, inSidebar)) << "Tab does not reach the sidebar";
  const QStringList fixedRows{QStringLiteral("All meetings"), QStringLiteral("Unfiled"), QStringLiteral("All bookmarks"),
                              QStringLiteral("Unfiled")};
  EXPECT_EQ(walkedByArrows(*library, fixedRows), fixedRows);

  const std::optional<AccessibleNode> newFolder = moveFocusTo(*library, pushButton(QStringLiteral("New folder")));
  ASSERT_TRUE(newFolder) << "Tab does not reach \"New folder\"";
  EXPECT_TRUE(moveFocusTo(*library, pushButton(QStringLiteral("New bookmark folder")))) << "Tab does not reach \"New bookmark folder\"";
  ASSERT_TRUE(moveFocusTo(*library, pushButton(QStringLiteral("New folder")), QStringLiteral("Shift+Tab")));
  ASSERT_TRUE(pressKey(QStringLiteral("space")));
  const std::optional<AccessibleNode> sheet = screen.window(QStringLiteral("New folder"));
  ASSERT_TRUE(sheet) << run.log().toStdString();
  ASSERT_TRUE(waitForObject(*sheet, [](const AccessibleNode& node) { return node.role() == QStringLiteral("text") && node.focused(); },
                            minute));
  ASSERT_TRUE(typeText(QStringLiteral("Plans")));
  ASSERT_TRUE(pressKey(QStringLiteral("Return")));
  EXPECT_TRUE(waitUntil([&] { return queryRows(user.databasePath(), QStringLiteral("SELECT name FROM folders")) ==
                                     QStringList{QStringLiteral("Plans")}; },
                        minute));

  ASSERT_TRUE(moveFocusTo(*library, inSidebar, QStringLiteral("Shift+Tab"))) << "Shift+Tab does not lead back to the sidebar";
  const QStringList withTheFolder{QStringLiteral("All meetings"), QStringLiteral("Unfiled"), QStringLiteral("Plans"),
                                  QStringLiteral("All bookmarks"), QStringLiteral("Unfiled")};
  EXPECT_EQ(walkedByArrows(*library, withTheFolder), withTheFolder);
  EXPECT_TRUE(screen.quitThroughPopover(run)) << run.log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
