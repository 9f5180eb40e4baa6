// The settings window's tabs switched with the keyboard as a person switches them, from a field of each tab:
// Ctrl+PageDown moves to the next tab, round to the first, and changes no setting on the way, in neither the
// settings file nor the application's preferences.
#include "tests/app/testing/QtPrinting.h"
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

// The field of the tab that shows that has the focus; not the tab list.
std::optional<AccessibleNode> focusedField(const AccessibleNode& settings) {
  static const QStringList fields{QStringLiteral("combo box"), QStringLiteral("check box"), QStringLiteral("push button"),
                                  QStringLiteral("radio button"), QStringLiteral("text"), QStringLiteral("spin button"),
                                  QStringLiteral("slider")};
  return settings.find([](const AccessibleNode& node) { return node.focused() && fields.contains(node.role()); });
}

// The first field of the tab that shows, where Tab from the tab list puts the focus as a person enters the page.
std::optional<AccessibleNode> focusFirstField(const AccessibleNode& settings) {
  const auto list = settings.find([](const AccessibleNode& node) { return node.role() == QStringLiteral("page tab list"); });
  if (!list || !list->act(QStringLiteral("SetFocus"))) return std::nullopt;
  if (!waitUntil([&] { return list->focused(); }, minute) || !pressKey(QStringLiteral("Tab"))) return std::nullopt;
  std::optional<AccessibleNode> field;
  if (!waitUntil([&] { return (field = focusedField(settings)).has_value(); }, minute)) return std::nullopt;
  return field;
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

  QStringList fields;
  for (qsizetype tab = 0; tab < tabs.size(); ++tab) {
    const QString next = tabs.at((tab + 1) % tabs.size());
    if (selectedTab(*settings) != tabs.at(tab)) {
      ASSERT_TRUE(screen.press(QStringLiteral("page tab"), tabs.at(tab)) &&
                  waitUntil([&] { return selectedTab(*settings) == tabs.at(tab); }, minute));
    }
    const auto field = focusFirstField(*settings);
    ASSERT_TRUE(field) << tabs.at(tab).toStdString() << ": no field takes the focus";
    fields.append(field->role() + QStringLiteral(" \"") + field->name() + QLatin1Char('"'));
    ASSERT_TRUE(pressKey(QStringLiteral("Control+Page_Down")));
    EXPECT_TRUE(waitUntil([&] { return selectedTab(*settings) == next; }, minute))
        << "Ctrl+PageDown on " << tabs.at(tab).toStdString() << " (" << field->role().toStdString() << " \""
        << field->name().toStdString() << "\") left " << selectedTab(*settings).toStdString() << " selected";
  }
  // The keys were pressed on a drop-down, which takes Ctrl+PageDown for its last entry when the window does not.
  EXPECT_TRUE(fields.filter(QStringLiteral("combo box")).size() > 0) << fields.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(contentOf(settingsFile), settingsBefore) << fields.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(contentOf(preferencesFile), preferencesBefore);
  EXPECT_TRUE(screen.quitThroughPopover(app)) << app.log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
