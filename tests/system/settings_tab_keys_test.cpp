// The settings window's tabs switched with the keyboard as a person switches them, from a field of each tab:
// Ctrl+PageDown moves to the next tab, round to the first, and changes no setting on the way, in neither the
// settings file nor the application's preferences.
#include "tests/app/support/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The selected tab of the settings' tab list.
QString selectedTab(const AccessibleNode& settings) {
  const auto tab = settings.find([](const AccessibleNode& node) { return node.role() == QStringLiteral("page tab") && node.selected(); });
  return tab ? tab->name() : QString();
}

// The first field of the tab that shows a person can change with a key: a drop-down, else a box, else the tab
// list itself; given the focus as a person tabbing into the page gives it.
std::optional<AccessibleNode> focusFirstField(const AccessibleNode& settings) {
  for (const QString& role : {QStringLiteral("combo box"), QStringLiteral("check box"), QStringLiteral("page tab list")}) {
    const auto field = settings.find([&](const AccessibleNode& node) { return node.role() == role && node.enabled(); });
    if (!field) continue;
    if (field->act(QStringLiteral("SetFocus")) && waitUntil([&] { return field->focused(); }, minute)) return field;
  }
  return std::nullopt;
}

TEST(SettingsTabKeys, CtrlPageDownOnEveryTabMovesToTheNextAndChangesNoSetting) {
  UserSession user;
  ASSERT_TRUE(writeSettings(user, {{QStringLiteral("onboarding_complete"), true}}));
  MinutariRun app(user, {QStringLiteral("MNUTA_NO_TRANSCRIBE=1"), QStringLiteral("MNUTA_NO_DETECTOR=1")});
  const ScreenUser screen(app);
  ASSERT_TRUE(screen.ready()) << app.log().toStdString();
  const auto settings = screen.openSettings();
  ASSERT_TRUE(settings) << app.log().toStdString();
  const QStringList tabs = namesOf(*settings, QStringLiteral("page tab"));
  ASSERT_EQ(tabs.size(), 4);
  ASSERT_EQ(selectedTab(*settings), tabs.first());

  const QString settingsFile = user.libraryDir() + QStringLiteral("/settings.json");
  const QString preferencesFile = QDir(user.home()).filePath(QStringLiteral("config/Minutari/Minutari.conf"));
  const QByteArray settingsBefore = contentOf(settingsFile);
  const QByteArray preferencesBefore = contentOf(preferencesFile);
  ASSERT_FALSE(settingsBefore.isEmpty());

  for (qsizetype tab = 0; tab < tabs.size(); ++tab) {
    const QString next = tabs.at((tab + 1) % tabs.size());
    const auto field = focusFirstField(*settings);
    ASSERT_TRUE(field) << tabs.at(tab).toStdString() << ": no field takes the focus";
    ASSERT_TRUE(pressKey(QStringLiteral("Control+Page_Down")));
    EXPECT_TRUE(waitUntil([&] { return selectedTab(*settings) == next; }, minute))
        << "Ctrl+PageDown on " << tabs.at(tab).toStdString() << " (" << field->role().toStdString() << " \""
        << field->name().toStdString() << "\") left " << selectedTab(*settings).toStdString() << " selected";
  }
  EXPECT_EQ(contentOf(settingsFile), settingsBefore);
  EXPECT_EQ(contentOf(preferencesFile), preferencesBefore);
  EXPECT_TRUE(screen.quitThroughPopover(app)) << app.log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
