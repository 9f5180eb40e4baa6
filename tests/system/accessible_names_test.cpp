// Every control a person acts on, in every window a person reaches, has a name a screen reader can read
// out: the popover, the library window with a meeting open, each settings tab and each onboarding page,
// walked over the accessibility bus as a screen reader walks them. A drop-down is named after its label, and
// each button of a choice of one reads as a radio button; buttons that repeat say what they act on, meeting rows
// their date and length, and the transcript reads as a text. Each window reads as a frame or a dialog among the
// application's windows (the popover too) while it shows, and leaves them once done with (the onboarding).
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/DemoLibrary.h"
#include "tests/system/FirstStart.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"
#include "tests/system/WindowTour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

// Each drop-down a person meets, as "<where>: <name>": the name is its label, what it is for. Qt on its own
// names a drop-down after its value ("2 GB"), which a screen reader would then read twice.
const QStringList namedDropDowns{
    QStringLiteral("settings, General: Playback copies"),
    QStringLiteral("settings, Transcription: Transcribe with"),
    QStringLiteral("settings, Summary: Generate summaries with"),
    QStringLiteral("settings, Summary: Separate speakers with"),
    QStringLiteral("settings, Summary: Speaker model"),
};

QStringList dropDownsIn(const AccessibleNode& window, const QString& where) {
  QStringList dropDowns;
  for (const QString& name : namesOf(window, QStringLiteral("combo box"))) dropDowns.append(where + QStringLiteral(": ") + name);
  return dropDowns;
}

// The choices of one thing a person meets, where they show: a screen reader must read each of their buttons
// as a radio button, so that the person knows choosing one unchooses the others.
const std::map<QString, QStringList> choicesOfOne{
    {QStringLiteral("library"), {QStringLiteral("Mic"), QStringLiteral("System"), QStringLiteral("Both")}},
    {QStringLiteral("onboarding page 7"),
     {QStringLiteral("Off"), QStringLiteral("Local"), QStringLiteral("Anthropic"), QStringLiteral("OpenAI"),
      QStringLiteral("LM Studio")}},
};

// The buttons of the choice of one shown in `window` that are not radio buttons, as "<where>: <role> \"<name>\"".
QStringList choicesNotRadio(const AccessibleNode& window, const QString& where) {
  const auto choice = choicesOfOne.find(where);
  if (choice == choicesOfOne.end()) return {};
  QStringList wrong;
  for (const QString& name : choice->second) {
    const auto button = window.find([&](const AccessibleNode& node) { return node.name() == name && isControl(node); });
    const QString role = button ? button->role() : QStringLiteral("nothing");
    if (role != QStringLiteral("radio button")) wrong.append(QStringLiteral("%1: %2 \"%3\"").arg(where, role, name));
  }
  return wrong;
}

// What is wrong with how `window` reads as a window: a screen reader announces a window by its role (a frame
// or a dialog) and finds it among the application's windows.
QStringList windowFaults(const AccessibleNode& window, const QString& where, const AccessibleApplication& application) {
  QStringList faults;
  static const QStringList windowRoles{QStringLiteral("frame"), QStringLiteral("dialog")};
  if (!windowRoles.contains(window.role())) faults.append(QStringLiteral("%1: reads as a %2").arg(where, window.role()));
  const std::vector<AccessibleNode> listed = application.listedWindows();
  if (std::find(listed.begin(), listed.end(), window) == listed.end()) {
    faults.append(where + QStringLiteral(": not among the application's windows"));
  }
  return faults;
}

// What is wrong with the settings' tab list at the tab `where` names: it reads as the window's sections, not as
// one of them, and holds that tab as its selected one.
QStringList tabListFaults(const AccessibleNode& window, const QString& where) {
  const QString prefix = QStringLiteral("settings, ");
  if (!where.startsWith(prefix)) return {};
  const auto list = window.find([](const AccessibleNode& node) { return node.role() == QStringLiteral("page tab list"); });
  if (!list) return {where + QStringLiteral(": no tab list")};
  QStringList faults;
  if (list->name() != QStringLiteral("Settings sections")) faults.append(where + QStringLiteral(": tab list named ") + list->name());
  QStringList selected;
  for (const AccessibleNode& tab : list->children()) {
    if (tab.role() == QStringLiteral("page tab") && tab.selected()) selected.append(tab.name());
  }
  if (selected != QStringList{where.mid(prefix.size())}) {
    faults.append(where + QStringLiteral(": selected tabs ") + selected.join(QStringLiteral(", ")));
  }
  return faults;
}

// What a screen reader could not tell apart or would misread in `window`, as "<where>: <fault>": a button of a
// model's row named only "Download", a meeting row named by a title that many rows share without its date and
// length, the transcript read as a label though it takes a caret.
QStringList readingFaults(const AccessibleNode& window, const QString& where) {
  QStringList faults;
  window.walk([&](const AccessibleNode& node) {
    if (node.role() == QStringLiteral("push button") && node.name() == QStringLiteral("Download")) {
      faults.append(where + QStringLiteral(": a button named only Download"));
    }
  });
  if (where != QStringLiteral("library")) return faults;
  const auto transcript = window.find([](const AccessibleNode& node) { return node.name() == QStringLiteral("Transcript"); });
  if (!transcript || transcript->role() != QStringLiteral("text")) {
    faults.append(QStringLiteral("library: the transcript reads as ") + (transcript ? transcript->role() : QStringLiteral("nothing")));
  }
  const auto meetings = window.find(QStringLiteral("list"), QStringLiteral("Meetings"));
  if (!meetings) return faults << QStringLiteral("library: no meetings list");
  for (const AccessibleNode& row : meetings->children()) {
    if (row.name().count(QStringLiteral(", ")) < 2) faults.append(QStringLiteral("library: a meeting row reads only ") + row.name());
  }
  return faults;
}

using AccessibleNames = DemoLibraryTest;

TEST_F(AccessibleNames, EveryControlOfThePopoverLibrarySettingsAndOnboardingHasAName) {
  QStringList unnamed;
  QStringList dropDowns;
  QStringList notRadio;
  QStringList windows;
  QStringList visited;
  QStringList misread;
  const QString toured = tourWindows(*screen, [&](const AccessibleNode& window, const QString& where) {
    // The popover's window too: a screen reader names the window the focus moves into.
    if (where == QStringLiteral("popover")) {
      EXPECT_EQ(window.name(), QStringLiteral("Minutari"));
    }
    unnamed << unnamedControls(window, where);
    visited << where;
    dropDowns << dropDownsIn(window, where);
    notRadio << choicesNotRadio(window, where);
    windows << windowFaults(window, where, screen->application()) << tabListFaults(window, where);
    misread << readingFaults(window, where);
  });
  ASSERT_EQ(toured, QString()) << log();
  {
    // A first start of another user: the onboarding, page by page.
    const FirstStart newcomer;
    ASSERT_TRUE(newcomer.onboarding()) << newcomer.log();
    const QString toured = tourOnboarding(*newcomer.onboarding(), [&](const AccessibleNode& window, const QString& where) {
      visited << where;
      unnamed << unnamedControls(window, where);
      dropDowns << dropDownsIn(window, where);
      notRadio << choicesNotRadio(window, where);
      windows << windowFaults(window, where, newcomer.screen().application());
    });
    ASSERT_EQ(toured, QString()) << newcomer.log();
    // Finished, the onboarding is gone from the application's windows, not left there hidden.
    const auto finish = newcomer.onboarding()->find(QStringLiteral("push button"), QStringLiteral("Finish"));
    ASSERT_TRUE(finish && finish->act()) << newcomer.log();
    const auto listed = [&] {
      const std::vector<AccessibleNode> windows = newcomer.screen().application().listedWindows();
      return std::find(windows.begin(), windows.end(), *newcomer.onboarding()) != windows.end();
    };
    EXPECT_TRUE(waitUntil([&] { return !listed(); }, 60'000)) << "the finished onboarding is still listed";
  }
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(dropDowns, namedDropDowns);
  for (const auto& [where, names] : choicesOfOne) EXPECT_TRUE(visited.contains(where)) << where.toStdString() << " not seen";
  EXPECT_TRUE(windows.isEmpty()) << windows.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(notRadio.isEmpty()) << "choices of one not read as radio buttons:\n" << notRadio.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(misread.isEmpty()) << misread.join(QLatin1Char('\n')).toStdString();
}

// A search read as a screen reader reads it: each result row says what it shows, without the markers around
// its matches, and a meeting's row why the meeting was found, as the screen's second line does. Opened, the
// meeting's transcript has Ctrl+G take its caret to the next match, selected.
TEST_F(AccessibleNames, SearchResultsAndTheTranscriptsMatchesReadAsTheyShow) {
  constexpr int minute = 60'000;
  const auto library = screen->openLibrary();
  ASSERT_TRUE(library) << log();
  const auto field = screen->waitFor(QStringLiteral("text"), QStringLiteral("Search meetings"));
  ASSERT_TRUE(field && field->click() && waitUntil([&] { return field->focused(); }, minute)) << log();
  ASSERT_TRUE(typeText(QStringLiteral("phobos"))) << log();
  const auto results = screen->waitFor(QStringLiteral("list"), QStringLiteral("Search results"));
  ASSERT_TRUE(results) << log();
  const QString title = QStringLiteral("Potato Export Window — Phobos & Deimos");
  const auto header = waitForObject(*results, [&](const AccessibleNode& row) { return row.name().startsWith(title); }, minute);
  ASSERT_TRUE(header) << namesOf(*results, QStringLiteral("list item")).join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(header->name().contains(QStringLiteral("matched in Title, Summary"))) << header->name().toStdString();
  QStringList unreadable;
  for (const AccessibleNode& row : results->children()) {
    const QString name = row.name();
    if (name.isEmpty() || std::ranges::any_of(name, [](QChar c) { return c.category() == QChar::Other_Control; }))
      unreadable.append(name.toUtf8().toPercentEncoding(" ,:·—&()"));
  }
  EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();

  ASSERT_TRUE(header->click()) << log();
  const auto transcript = waitForObject(
      *library,
      [](const AccessibleNode& node) {
        return node.name() == QStringLiteral("Transcript") && node.role() == QStringLiteral("text");
      },
      minute);
  ASSERT_TRUE(transcript) << log();
  const auto onAMatch = [&] {
    return transcript->selectedText().compare(QStringLiteral("phobos"), Qt::CaseInsensitive) == 0;
  };
  // Once the transcript shows its matches, the navigator shows beside it.
  ASSERT_TRUE(screen->waitFor(QStringLiteral("push button"), QStringLiteral("Next match"))) << log();
  const int before = transcript->caretOffset();
  EXPECT_TRUE(pressAndSee(QStringLiteral("Control+g"), [&] { return onAMatch() && transcript->caretOffset() != before; }))
      << "caret at " << transcript->caretOffset() << ", was " << before << ", selected "
      << transcript->selectedText().toStdString();
  EXPECT_TRUE(screen->quitThroughPopover(*run)) << log();
}

}  // namespace
}  // namespace minutari::system_test
