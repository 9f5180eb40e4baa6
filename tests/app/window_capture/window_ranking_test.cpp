#include "app/window_capture/WindowRanking.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

const QString zoom = QStringLiteral("us.zoom.xos");

WindowRecord window(quint32 id, const char* title, double width, double height, const QString& owner = zoom) {
  return {id, title ? std::optional(QString::fromUtf8(title)) : std::nullopt, QSizeF(width, height), true, owner};
}

QList<quint32> idsOf(const QList<WindowCandidate>& candidates) {
  QList<quint32> ids;
  for (const WindowCandidate& candidate : candidates) ids.append(candidate.id);
  return ids;
}

TEST(WindowRanking, CallLikeTitles) {
  EXPECT_TRUE(isCallLike(QStringLiteral("Recall notes")));
  EXPECT_TRUE(isCallLike(QStringLiteral("Meet.Google.com - standup")));
  EXPECT_TRUE(isCallLike(QStringLiteral("Anna is presenting")));
  EXPECT_FALSE(isCallLike(QStringLiteral("Inbox")));
  EXPECT_FALSE(isCallLike(QString()));
}

TEST(WindowRanking, ZOrderKeepsTheLaterPositionOfARepeatedWindow) {
  const ZOrderRanks ranks = zOrderRanks({7, 8, 7});
  EXPECT_EQ(ranks.value(7), 2);
  EXPECT_EQ(ranks.value(8), 1);
}

TEST(WindowRanking, ApplicationWindows) {
  struct Case {
    const char* name;
    QList<WindowRecord> windows;
    QList<quint32> frontToBack;
    QList<quint32> expected;
  };
  const QString other = QStringLiteral("com.other");
  const QList<Case> cases{
      {"size bounds are inclusive", {window(1, "a", 319.5, 240), window(2, "b", 320, 240), window(3, "c", 320, 239.9)},
       {1, 2, 3}, {2}},
      {"other applications never appear", {window(1, "Team meeting", 800, 600, other), window(2, "Doc", 800, 600)},
       {1, 2}, {2}},
      {"off-screen windows are left out", {{1, QStringLiteral("Doc"), QSizeF(800, 600), false, zoom}}, {1}, {}},
      {"a call-like window far behind ranks first", {window(1, "Doc", 800, 600), window(2, "Notes", 800, 600),
                                                      window(3, "Recall notes", 400, 300), window(4, "Zoom Meeting", 400, 300)},
       {1, 2, 4, 3}, {4, 3, 1, 2}},
      {"unlisted windows come last, larger first", {window(1, "a", 400, 300), window(2, "b", 800, 600), window(3, "c", 400, 300)},
       {3}, {3, 2, 1}},
      {"untitled windows are candidates", {window(1, nullptr, 800, 600), window(2, "Doc", 400, 300)}, {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(rankApplicationWindows(c.windows, zoom, zOrderRanks(c.frontToBack))), c.expected) << c.name;
  }
}

TEST(WindowRanking, AllWindowsAreTitledAndFrontMostFirst) {
  const QList<WindowRecord> windows{window(1, nullptr, 800, 600), window(2, "", 800, 600),
                                    window(3, "Editor", 800, 600, QStringLiteral("org.kde.kate")),
                                    window(4, "Zoom Meeting", 800, 600), window(5, "Small", 300, 600),
                                    window(6, "Behind", 400, 300)};
  const QList<WindowCandidate> candidates = rankAllWindows(windows, zOrderRanks({1, 2, 4, 3}));
  EXPECT_EQ(idsOf(candidates), (QList<quint32>{4, 3, 6}));
  EXPECT_EQ(candidates.first(), (WindowCandidate{4, QStringLiteral("Zoom Meeting"), QSizeF(800, 600), zoom}));
  EXPECT_EQ(candidates[1].owner, QStringLiteral("org.kde.kate"));
}

TEST(WindowRanking, PixelSizeAndBitRate) {
  struct Case {
    QSizeF points;
    QSize pixels;
    qint64 bitRate;
  };
  const QList<Case> cases{{{640, 480}, {1280, 960}, 1'000'000},
                          {{641.5, 400.25}, {1282, 800}, 1'000'000},
                          {{1440, 900}, {2880, 1800}, 3'888'000},
                          {{1920, 1080}, {3840, 2160}, 6'220'800},
                          {{320.75, 240.5}, {640, 480}, 1'000'000}};
  for (const Case& c : cases) {
    EXPECT_EQ(videoPixelSize(c.points), c.pixels) << c.points.width() << "x" << c.points.height();
    EXPECT_EQ(videoBitRate(c.pixels), c.bitRate) << c.pixels.width() << "x" << c.pixels.height();
  }
}

}  // namespace
}  // namespace minutari::app
