#include "app/support/UserDefaults.h"
#include "app/window_capture/WindowChoiceMemory.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace minutari::app {
namespace {

const QString zoom = QStringLiteral("us.zoom.xos");
const QString key = QStringLiteral("windowCapture.rememberedTitles");

WindowCandidate candidate(quint32 id, const char* title) { return {id, QString::fromUtf8(title), QSizeF(800, 600)}; }

class WindowChoiceMemoryTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};

  std::optional<quint32> matchID(const QList<WindowCandidate>& candidates, const QString& owner = zoom) {
    const auto matched = WindowChoiceMemory::match(candidates, owner, defaults);
    return matched ? std::optional(matched->id) : std::nullopt;
  }
};

TEST_F(WindowChoiceMemoryTest, Matches) {
  EXPECT_EQ(matchID({candidate(1, "Weekly Sync")}), std::nullopt) << "nothing stored";
  WindowChoiceMemory::remember(QStringLiteral("Weekly Sync"), zoom, defaults);
  struct Case {
    const char* name;
    QList<WindowCandidate> candidates;
    QString owner;
    std::optional<quint32> expected;
  };
  const QList<Case> cases{
      {"case differs", {candidate(1, "weekly sync")}, zoom, 1},
      {"longer title", {candidate(1, "Weekly Sync - Notes")}, zoom, std::nullopt},
      {"other application", {candidate(1, "Weekly Sync")}, QStringLiteral("com.other"), std::nullopt},
      {"first ranked of two", {candidate(1, "Doc"), candidate(2, "WEEKLY SYNC"), candidate(3, "Weekly Sync")}, zoom, 2},
      {"empty title", {candidate(1, "")}, zoom, std::nullopt},
      {"trailing space", {candidate(1, "Weekly Sync ")}, zoom, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(matchID(c.candidates, c.owner), c.expected) << c.name;
}

TEST_F(WindowChoiceMemoryTest, RemembersTrimmedTitlesOnceAsCompactJson) {
  WindowChoiceMemory::remember(QStringLiteral("  Design review \n"), zoom, defaults);
  WindowChoiceMemory::remember(QStringLiteral("design REVIEW"), zoom, defaults);
  WindowChoiceMemory::remember(QStringLiteral("   "), zoom, defaults);
  WindowChoiceMemory::remember(QStringLiteral("Standup"), zoom, defaults);
  WindowChoiceMemory::remember(QStringLiteral("Huddle"), QStringLiteral("com.slack"), defaults);
  EXPECT_EQ(defaults.value(key).toByteArray(),
            QByteArray(R"({"com.slack":["Huddle"],"us.zoom.xos":["Design review","Standup"]})"));
  UserDefaults reopened(dir.filePath(QStringLiteral("defaults.ini")));
  EXPECT_TRUE(WindowChoiceMemory::match({candidate(4, "standup")}, zoom, reopened));
}

TEST_F(WindowChoiceMemoryTest, CorruptDataReadsAsEmptyAndIsOverwritten) {
  for (const QByteArray& corrupt : {QByteArray("not json"), QByteArray(R"(["Weekly Sync"])"),
                                    QByteArray(R"({"us.zoom.xos":"Weekly Sync"})"), QByteArray(R"({"us.zoom.xos":[1]})")}) {
    defaults.setValue(key, corrupt);
    EXPECT_EQ(matchID({candidate(1, "Weekly Sync")}), std::nullopt) << corrupt.constData();
    WindowChoiceMemory::remember(QStringLiteral("Standup"), zoom, defaults);
    EXPECT_EQ(defaults.value(key).toByteArray(), QByteArray(R"({"us.zoom.xos":["Standup"]})")) << corrupt.constData();
  }
}

}  // namespace
}  // namespace minutari::app
