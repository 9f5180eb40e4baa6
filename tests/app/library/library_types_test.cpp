#include "app/library/LibraryTypes.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QSet>

namespace minutari::app {
namespace {

TEST(LibraryTypes, DisplayTitleFallsBackToTheApplicationThenToRecording) {
  Meeting meeting;
  EXPECT_EQ(meeting.displayTitle(), QStringLiteral("Recording"));
  meeting.appName = QStringLiteral("Zoom");
  EXPECT_EQ(meeting.displayTitle(), QStringLiteral("Zoom"));
  meeting.title = QStringLiteral("Weekly sync");
  EXPECT_EQ(meeting.displayTitle(), QStringLiteral("Weekly sync"));
}

// A length the core cannot know (from impossible stored times) comes as a negative one.
TEST(LibraryTypes, DurationReadsSecondsUnderAMinuteThenMinutesWithoutHours) {
  const std::pair<int64_t, const char*> cases[] = {{0, "0s"},         {59, "59s"},       {60, "1:00"},
                                                   {61, "1:01"},       {3700, "61:40"},   {3725, "62:05"},
                                                   {7200, "120:00"},   {-1, "Unknown length"}};
  for (const auto& [seconds, text] : cases) {
    Meeting meeting;
    meeting.durationSecs = seconds;
    EXPECT_EQ(meeting.durationFormatted(), QLatin1String(text)) << seconds;
  }
}

TEST(LibraryTypes, ByteCountsUseKilobytesAtLeastAndGigabytesAtMost) {
  QLocale::setDefault(QLocale::c());
  const std::pair<int64_t, const char*> cases[] = {{0, "0 kB"},         {400, "0 kB"},
                                                   {1'500, "2 kB"},     {999'000, "999 kB"},
                                                   {2'340'000, "2.3 MB"}, {5'250'000'000, "5.25 GB"},
                                                   {7'000'000'000'000, "7000.00 GB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatByteCount(bytes), QLatin1String(text)) << bytes;
}

TEST(LibraryTypes, BookmarkSortComesOnlyFromTheFourRawValues) {
  for (int64_t raw = 0; raw < 4; ++raw) {
    ASSERT_TRUE(bookmarkSortFromRaw(raw)) << raw;
    EXPECT_EQ(static_cast<int64_t>(*bookmarkSortFromRaw(raw)), raw);
    EXPECT_EQ(allBookmarkSorts[static_cast<std::size_t>(raw)], *bookmarkSortFromRaw(raw));
  }
  EXPECT_FALSE(bookmarkSortFromRaw(4));
  EXPECT_FALSE(bookmarkSortFromRaw(-1));
}

TEST(LibraryTypes, FiltersAreEqualOnlyWithTheSameCaseAndPayload) {
  EXPECT_NE(LibraryFilter::folder(3), LibraryFilter::tag(3));
  EXPECT_NE(LibraryFilter::folder(3), LibraryFilter::bookmarkFolder(3));
  EXPECT_NE(LibraryFilter::folder(3), LibraryFilter::folder(4));
  EXPECT_EQ(LibraryFilter::speaker(QStringLiteral("Speaker 2")), LibraryFilter::speaker(QStringLiteral("Speaker 2")));
  EXPECT_EQ(LibraryFilter(), LibraryFilter::all());
  EXPECT_NE(LibraryFilter::all(), LibraryFilter::allBookmarks());

  const QSet<LibraryFilter> filters{LibraryFilter::folder(3), LibraryFilter::tag(3), LibraryFilter::folder(3),
                                    LibraryFilter::unfiled(), LibraryFilter::unfiledBookmarks()};
  EXPECT_EQ(filters.size(), 4);

  for (const auto& filter : {LibraryFilter::bookmarkFolder(1), LibraryFilter::allBookmarks(),
                             LibraryFilter::unfiledBookmarks()}) {
    EXPECT_TRUE(filter.isBookmarkFilter());
  }
  for (const auto& filter : {LibraryFilter::folder(1), LibraryFilter::tag(1), LibraryFilter::speaker({}),
                             LibraryFilter::all(), LibraryFilter::unfiled()}) {
    EXPECT_FALSE(filter.isBookmarkFilter());
  }
}

TEST(LibraryTypes, EqualityAndHashCoverEveryFieldIncludingAbsentOnes) {
  Meeting done{.id = QStringLiteral("m1"), .status = QStringLiteral("done")};
  Meeting failed = done;
  failed.status = QStringLiteral("failed");
  EXPECT_NE(done, failed);
  EXPECT_EQ(done.id, failed.id);

  Meeting ended = done;
  ended.endedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
  EXPECT_NE(done, ended);
  EXPECT_NE(qHash(done), qHash(ended));

  Bookmark unfiled{.id = 1, .segmentID = 0};
  Bookmark withoutSegment = unfiled;
  withoutSegment.segmentID.reset();
  EXPECT_NE(unfiled, withoutSegment);
  EXPECT_EQ(QSet<Bookmark>({unfiled, withoutSegment, unfiled}).size(), 2);

  const Folder top{.id = 1, .name = QStringLiteral("A")};
  Folder nested = top;
  nested.parentID = 0;
  EXPECT_NE(top, nested);
  EXPECT_EQ(QSet<Folder>({top, nested, top}).size(), 2);

  SearchResultGroup group{.meeting = done};
  SearchResultGroup withHit = group;
  withHit.snippets.append(SearchHit{.id = 4, .bySemantic = true});
  EXPECT_NE(group, withHit);
  EXPECT_EQ(QSet<SearchResultGroup>({group, withHit, group}).size(), 2);
}

}  // namespace
}  // namespace minutari::app
