// The transcript's text as written from its segments, and its two links.
#include "app/detail/TranscriptDocument.h"
#include "app/detail/TranscriptLinks.h"
#include "tests/app/detail/TranscriptSegments.h"
#include "tests/app/testing/QtPrinting.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

const auto segment = test::transcriptLine;

struct Written {
  QTextDocument document;
  TranscriptBuild built;
  QString text() const { return document.toPlainText(); }
  QTextCharFormat formatAt(int position) const {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
  }
};

QColor colourOf(const QString& label) { return label == QLatin1String("Me") ? QColor(Qt::red) : QColor(Qt::blue); }

std::unique_ptr<Written> write(const QList<Segment>& segments, const TranscriptMarks& marks = {},
                               bool leadingNewline = false, const BookmarkRanges& bookmarks = {}) {
  auto written = std::make_unique<Written>();
  QTextCursor cursor(&written->document);
  written->built = writeTranscript(cursor, segments, colourOf, marks, leadingNewline, bookmarks);
  return written;
}

TEST(TranscriptDocument, RowsReadAsTimeStampNameAndText) {
  const auto written = write({segment(7, 3725000, QStringLiteral("Me"), QStringLiteral("Hello there")),
                              segment(8, 59999, QString(), QStringLiteral("No one")),
                              segment(9, 0, QStringLiteral("Speaker 1"), QStringLiteral("Bye"))});
  EXPECT_EQ(written->text(), QStringLiteral("[62:05]  Me: Hello there\n[0:59]  No one\n[0:00]  Speaker 1: Bye"));
  const QList<SegmentOffset> offsets{{7, 0, 13}, {8, 25, 33}, {9, 40, 59}};
  EXPECT_EQ(written->built.segmentOffsets, offsets);
  EXPECT_TRUE(written->built.matchRanges.isEmpty());

  const QTextCharFormat time = written->formatAt(0);
  EXPECT_EQ(time.anchorHref(), QStringLiteral("minutari://seek?ms=3725000"));
  const QTextCharFormat name = written->formatAt(9);
  EXPECT_EQ(name.anchorHref(), QStringLiteral("minutari://rename?speaker=Me"));
  EXPECT_EQ(name.foreground().color(), QColor(Qt::red));
  EXPECT_EQ(name.underlineStyle(), QTextCharFormat::SingleUnderline);
  EXPECT_TRUE(name.font().bold());
  EXPECT_FALSE(written->formatAt(13).isAnchor()) << "the spoken text carries no link";
  EXPECT_FALSE(written->formatAt(33).isAnchor()) << "no rename link without a speaker";
  EXPECT_EQ(written->formatAt(25).anchorHref(), QStringLiteral("minutari://seek?ms=59999"));
}

TEST(TranscriptDocument, LeadingLineBreakComesBeforeTheFirstRow) {
  EXPECT_EQ(write({segment(1, 0, QString(), QStringLiteral("a"))}, {}, true)->built.segmentOffsets.first().offset, 1);
  const auto nothing = write({}, {}, true);
  EXPECT_TRUE(nothing->text().isEmpty());
  EXPECT_TRUE(nothing->built.segmentOffsets.isEmpty());
}

TEST(TranscriptDocument, SearchMarksArePlacedInTheSpokenTextCutToIt) {
  const auto written = write({segment(1, 12000, QStringLiteral("Anna"), QStringLiteral("Plan the PLAN")),
                              segment(2, 0, QString(), QStringLiteral("art"))},
                             {{1, {{0, 4}, {9, 99}, {20, 30}}}, {2, {{-1, 3}}}, {7, {{0, 1}}}});
  const int first = written->built.segmentOffsets[0].textOffset;
  const int second = written->built.segmentOffsets[1].textOffset;
  const QList<TextRange> expected{{first, 4}, {first + 9, 4}, {second, 3}};
  EXPECT_EQ(written->built.matchRanges, expected);
  EXPECT_TRUE(written->formatAt(first).hasProperty(QTextFormat::BackgroundBrush));
  EXPECT_FALSE(written->formatAt(first + 4).hasProperty(QTextFormat::BackgroundBrush));
  EXPECT_FALSE(written->formatAt(first - 1).hasProperty(QTextFormat::BackgroundBrush)) << "the name is never marked";
}

TEST(TranscriptDocument, BookmarkedStretchesAreClampedToTheirText) {
  const BookmarkRanges ranges{{1, {{-3, 2}, {4, 99}, {5, 5}, {9, 3}}}, {2, {{0, 1}}}};
  const auto written = write({segment(1, 0, QString(), QStringLiteral("abcdef"))}, {}, false, ranges);
  const int text = written->built.segmentOffsets.first().textOffset;
  const QList<TextRange> expected{{text, 2}, {text + 4, 2}};
  EXPECT_EQ(written->built.bookmarkRanges, expected);
  EXPECT_TRUE(written->formatAt(text).property(bookmarkedProperty).toBool());
  EXPECT_FALSE(written->formatAt(text + 2).property(bookmarkedProperty).toBool());
}

// The plan knows every position before a row is written, and rows written a few at a time after other text
// read and look exactly as the rows written in one go: line breaks, links, hits and bookmarked stretches.
TEST(TranscriptDocument, RowsWrittenInPartsMatchThePlanAndTheWholeWriting) {
  const QList<Segment> rows{segment(1, 0, QStringLiteral("Me"), QStringLiteral("plan one")),
                            segment(2, 1000, QString(), QStringLiteral("plan in two lines\r\nof it")),
                            segment(3, 2000, QStringLiteral("Anna"), QStringLiteral("PLAN three")),
                            segment(4, 3000, QStringLiteral("Me"), QStringLiteral("four")),
                            segment(5, 4000, QStringLiteral("Bo"), QStringLiteral("the plan, five"))};
  const TranscriptMarks marks{{1, {{0, 4}}}, {2, {{0, 4}}}, {3, {{0, 4}}}, {5, {{4, 8}}}};
  const BookmarkRanges bookmarks{{2, {{0, 3}}}, {5, {{4, 8}}}};
  for (const bool leadingNewline : {false, true}) {
    SCOPED_TRACE(leadingNewline);
    const auto whole = write(rows, marks, leadingNewline, bookmarks);
    const TranscriptBuild plan = planTranscript(rows, marks, leadingNewline, bookmarks);
    EXPECT_EQ(plan.segmentOffsets, whole->built.segmentOffsets);
    EXPECT_EQ(plan.matchRanges, whole->built.matchRanges);
    EXPECT_EQ(plan.bookmarkRanges, whole->built.bookmarkRanges);
    for (const SegmentOffset& row : plan.segmentOffsets) EXPECT_EQ(whole->text().at(row.offset), QLatin1Char('['));
    for (const TextRange& hit : plan.matchRanges)
      EXPECT_EQ(whole->text().mid(hit.start, hit.length).toLower(), QStringLiteral("plan"));

    Written parts;
    QTextCursor cursor(&parts.document);
    cursor.insertText(QStringLiteral("before"));
    const int origin = cursor.position();
    for (const auto& [first, last] : {std::pair{0, 1}, {1, 3}, {3, 3}, {3, 5}})
      writeRows(cursor, rows, plan, first, last, origin, colourOf);
    ASSERT_EQ(parts.text(), QStringLiteral("before") + whole->text());
    for (int position = 0; position < whole->document.characterCount() - 2; ++position)
      EXPECT_EQ(parts.formatAt(origin + position), whole->formatAt(position)) << "at " << position;
  }
}

TEST(TranscriptLinks, LabelsAreEncodedAndComeBackUnchanged) {
  EXPECT_EQ(TranscriptLinks::rename(QStringLiteral("Anna Maria")), QStringLiteral("minutari://rename?speaker=Anna%20Maria"));
  EXPECT_EQ(TranscriptLinks::rename(QStringLiteral("#1 %")), QStringLiteral("minutari://rename?speaker=%231%20%25"));
  EXPECT_EQ(TranscriptLinks::rename(QStringLiteral("Ren\u00E9")), QStringLiteral("minutari://rename?speaker=Ren%C3%A9"));
  EXPECT_EQ(TranscriptLinks::rename(QStringLiteral("A&B")), QStringLiteral("minutari://rename?speaker=A%26B"));
  EXPECT_EQ(TranscriptLinks::rename(QStringLiteral("a+b=c/d?@")), QStringLiteral("minutari://rename?speaker=a+b=c/d?@"));
  for (const QString& label : {QStringLiteral("Anna Maria"), QStringLiteral("#1 %"), QStringLiteral("Ren\u00E9"),
                               QStringLiteral("A&B"), QStringLiteral("a+b=c"), QStringLiteral("Speaker 2")}) {
    EXPECT_EQ(TranscriptLinks::renameTarget(TranscriptLinks::rename(label)), label);
  }
}

TEST(TranscriptLinks, OnlyWellFormedLinksOfTheTranscriptAreRead) {
  EXPECT_EQ(TranscriptLinks::seekTarget(TranscriptLinks::seek(-1500)), -1500);
  EXPECT_EQ(TranscriptLinks::seekTarget(QStringLiteral("minutari://seek?x=1&ms=+42")), 42);
  for (const char* href : {"minutari://seek?ms=abc", "minutari://seek?ms=", "minutari://seek?ms=1 ", "minutari://seek",
                           "minutari://seek?ms=99999999999999999999", "other://seek?ms=1", "minutari://rename?ms=1",
                           "minutari://seekx?ms=1"}) {
    EXPECT_FALSE(TranscriptLinks::seekTarget(QString::fromLatin1(href))) << href;
  }
  for (const char* href : {"minutari://rename?speaker=", "minutari://rename?speaker", "minutari://rename",
                           "minutari://seek?speaker=Me", "https://rename?speaker=Me"}) {
    EXPECT_FALSE(TranscriptLinks::renameTarget(QString::fromLatin1(href))) << href;
  }
}

}  // namespace
}  // namespace minutari::app
