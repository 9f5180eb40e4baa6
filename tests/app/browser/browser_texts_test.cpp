#include "app/browser/BrowserTexts.h"
#include "app/browser/SearchHighlight.h"
#include "app/browser/SearchResultsModel.h"
#include "app/browser/SidebarModel.h"
#include "app/browser/SidebarRows.h"
#include "app/support/UserDefaults.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace minutari::app {
namespace {

using SearchHighlight::Range;

TEST(BrowserTexts, PositionsAndCounts) {
  const std::pair<int64_t, const char*> positions[] = {
      {83500, "1:23"}, {4500000, "75:00"}, {59999, "0:59"}, {3600000, "60:00"}, {75000, "1:15"}, {0, "0:00"}};
  for (const auto& [ms, text] : positions) EXPECT_EQ(browser::positionText(ms), QString::fromUtf8(text)) << ms;
  EXPECT_EQ(browser::bookmarkCountText(0), QStringLiteral("0 bookmarks"));
  EXPECT_EQ(browser::bookmarkCountText(1), QStringLiteral("1 bookmark"));
  EXPECT_EQ(browser::bookmarkCountText(2), QStringLiteral("2 bookmarks"));
}

TEST(BrowserTexts, FileNamesFromTitles) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("a/b: c"), QStringLiteral("a-b- c")},
      {QStringLiteral("x\\\\y"), QStringLiteral("x--y")},
      {QStringLiteral("  Weekly sync \n"), QStringLiteral("Weekly sync")},
      {QStringLiteral(" \t "), QStringLiteral("Recording")},
      {QString(), QStringLiteral("Recording")},
      {QStringLiteral("one\ntwo\u0007three"), QStringLiteral("one-two-three")},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(browser::sanitizedFileName(title, QStringLiteral(".mp3")), name) << title.toStdString();
}

TEST(BrowserTexts, LongTitleIsCutOnACharacterBoundaryToFitTheNameLimit) {
  // 3 bytes per character in UTF-8: 100 of them are 300 bytes.
  const QString title = QString(100, QChar(0x4F1A));
  const QString name = browser::sanitizedFileName(title, QStringLiteral(".mp4"));
  // 83 characters are 249 bytes; an 84th would pass the 251 left beside ".mp4".
  EXPECT_EQ(name, QString(83, QChar(0x4F1A)));
}

TEST(BrowserTexts, EmptyFilterTextsAndStatusColours) {
  EXPECT_EQ(browser::filterEmptyText(LibraryFilter::all()),
            QStringLiteral("Start a call in a meeting app and it'll show up here."));
  EXPECT_EQ(browser::filterEmptyText(LibraryFilter::folder(3)),
            QStringLiteral("No meetings in this folder yet — drag or use the context menu."));
  EXPECT_TRUE(browser::filterEmptyText(LibraryFilter::allBookmarks()).isEmpty());
  const QPalette palette;
  EXPECT_EQ(browser::statusColor(QStringLiteral("recording"), palette), browser::statusColor(QStringLiteral("preparing"), palette));
  EXPECT_EQ(browser::statusColor(QStringLiteral("stopping"), palette), browser::statusColor(QStringLiteral("finalizing"), palette));
  EXPECT_NE(browser::statusColor(QStringLiteral("failed"), palette), browser::statusColor(QStringLiteral("done"), palette));
  EXPECT_EQ(browser::statusColor(QStringLiteral("Done"), palette), palette.color(QPalette::PlaceholderText));
}

TEST(SearchHighlight, SnippetMarkersBecomeHighlightsAndVanish) {
  const QChar on(0x0002);
  const QChar off(0x0003);
  const std::pair<QString, SearchHighlight::Highlighted> cases[] = {
      {QStringLiteral("we ") + on + QStringLiteral("ship") + off + QStringLiteral(" friday"),
       {QStringLiteral("we ship friday"), {{3, 4}}}},
      {QStringLiteral("plain semantic text"), {QStringLiteral("plain semantic text"), {}}},
      {QStringLiteral("open ") + on + QStringLiteral("to the end"), {QStringLiteral("open to the end"), {{5, 10}}}},
      {QStringLiteral("lone") + off + QStringLiteral(" end"), {QStringLiteral("lone end"), {}}},
      {on + QStringLiteral("a") + on + QStringLiteral("b") + off + QStringLiteral("c"), {QStringLiteral("abc"), {{0, 1}, {1, 1}}}},
  };
  for (const auto& [snippet, expected] : cases) EXPECT_EQ(SearchHighlight::snippet(snippet), expected);
}

TEST(SearchHighlight, BadgesTellWhatAGroupMatchedOn) {
  SearchResultGroup group;
  EXPECT_EQ(searchBadgeLine(group), QString());
  group.snippets.append(SearchHit{});
  EXPECT_EQ(searchBadgeLine(group), QStringLiteral("· 1 line"));
  group.matchedTitle = true;
  group.matchedSpeakers = {QStringLiteral("Ann")};
  group.snippets.append({SearchHit{}, SearchHit{}});
  EXPECT_EQ(searchBadgeLine(group), QStringLiteral("· Title · Ann · 3 lines"));
  group.matchedSummary = true;
  group.snippets.clear();
  EXPECT_EQ(searchBadgeLine(group), QStringLiteral("· Title · Summary · Ann"));
}

Folder folder(int64_t id, std::optional<int64_t> parent, const char* name = "f") {
  return {id, QString::fromUtf8(name), parent};
}

TEST(SidebarRows, VisibleFolderTree) {
  const QList<Folder> folders{folder(1, {}, "A"), folder(2, {}, "Z"), folder(3, 1, "B"), folder(4, 3, "C")};
  EXPECT_EQ(browser::folderRows(folders, {}),
            (QList<browser::FolderRow>{{folders[0], 0, true}, {folders[1], 0, false}}));
  EXPECT_EQ(browser::folderRows(folders, {1}),
            (QList<browser::FolderRow>{{folders[0], 0, true}, {folders[2], 1, true}, {folders[1], 0, false}}));
  // An expanded folder under a collapsed one stays hidden.
  EXPECT_EQ(browser::folderRows(folders, {3}).size(), 2);
  EXPECT_EQ(browser::folderRows(folders, {1, 3}).size(), 4);
}

TEST(SidebarRows, OrphansAndCyclesAreLeftOut) {
  const QList<Folder> orphan{folder(1, {}), folder(2, 99)};
  EXPECT_EQ(browser::folderRows(orphan, {1, 2, 99}).size(), 1);
  // 5 and 6 are each other's parents: no root reaches them.
  const QList<Folder> cycle{folder(1, {}), folder(5, 6), folder(6, 5)};
  EXPECT_EQ(browser::folderRows(cycle, {1, 5, 6}).size(), 1);
  const QList<BookmarkFolder> bookmarkFolders{{1, QStringLiteral("a"), {}}, {2, QStringLiteral("b"), 1},
                                              {3, QStringLiteral("c"), 2}, {4, QStringLiteral("d"), 77}};
  const auto rows = browser::bookmarkFolderRows(bookmarkFolders);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[2].depth * SidebarModel::bookmarkFolderIndent, 24);
}

TEST(SidebarRows, PayloadsAreStrictDecimalIntegers) {
  const std::pair<const char*, std::optional<int64_t>> folders[] = {
      {"folder:12", 12}, {"folder:+7", 7}, {"folder:-3", -3}, {"folder:", std::nullopt}, {"folder:abc", std::nullopt},
      {"folder: 4", std::nullopt}, {"folder:4 ", std::nullopt}, {"folder:99999999999999999999", std::nullopt},
      {"Folder:1", std::nullopt}, {"12", std::nullopt}};
  for (const auto& [text, id] : folders) EXPECT_EQ(browser::folderPayloadID(QString::fromUtf8(text)), id) << text;
  EXPECT_EQ(browser::strictInt64(QStringLiteral("42")), 42);
  EXPECT_EQ(browser::strictInt64(QStringLiteral("4.2")), std::nullopt);
  EXPECT_EQ(browser::strictInt64(QStringLiteral("-")), std::nullopt);
  EXPECT_EQ(browser::folderPayload(5), QStringLiteral("folder:5"));
  EXPECT_EQ(browser::payloadItems(QStringLiteral("a\nb\n")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(SidebarRows, ExpandedFoldersSurviveAnotherSettingsInstanceAndMalformedValuesExpandNone) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("defaults.ini"));
  const QString key = QStringLiteral("sidebar.expandedFolders");
  {
    UserDefaults defaults(path);
    defaults.setValue(key, QStringList{QStringLiteral("3"), QStringLiteral("-9")});
  }
  EXPECT_EQ(expandedFoldersFrom(UserDefaults(path).value(key)), (QSet<int64_t>{3, -9}));
  const QVariant malformed[] = {QVariant(QStringList{QStringLiteral("3"), QStringLiteral("x")}),
                                QVariant(QStringLiteral("text")), QVariant(true), QVariant(),
                                QVariant(QVariantList{QVariant(1), QVariant(QStringLiteral("2.5"))})};
  for (const QVariant& value : malformed) {
    UserDefaults(path).setValue(key, value);
    EXPECT_TRUE(expandedFoldersFrom(UserDefaults(path).value(key)).isEmpty()) << value.toString().toStdString();
  }
}

}  // namespace
}  // namespace minutari::app
