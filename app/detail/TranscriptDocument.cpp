#include "app/detail/TranscriptDocument.h"

#include "app/detail/TranscriptLinks.h"
#include "app/support/TabularDigits.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <ranges>

namespace minutari::app {

namespace {

// Time stamps and names are 11 points beside a 13-point text; kept in that proportion to the desktop's font.
constexpr double smallScale = 11.0 / 13.0;
constexpr double lineSpacing = 2;
constexpr double paragraphSpacing = 8;
constexpr double speakerUnderlineAlpha = 0.4;

struct RowFormats {
  QTextBlockFormat block;
  QTextCharFormat base;
  QTextCharFormat time;
  QTextCharFormat name;
  QTextCharFormat colon;
  QTextCharFormat text;
};

RowFormats rowFormats(const TranscriptColours& colours) {
  RowFormats formats;
  formats.block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
  formats.block.setBottomMargin(paragraphSpacing);
  const QFont base = QGuiApplication::font();
  formats.base.setFont(base);
  QFont time = base;
  time.setPointSizeF(base.pointSizeF() * smallScale);
  formats.time.setFont(tabularDigitsFont(time));
  formats.time.setForeground(colours.secondary);
  QFont name = base;
  name.setPointSizeF(base.pointSizeF() * smallScale);
  name.setBold(true);
  formats.name.setFont(name);
  formats.colon = formats.name;
  formats.colon.setForeground(colours.secondary);
  formats.text = formats.base;
  formats.text.setForeground(colours.label);
  return formats;
}

// A speaker's name in its colour, underlined faintly, linked to its rename.
QTextCharFormat nameFormat(QTextCharFormat name, const QString& speaker, const SpeakerColorFunction& speakerColor) {
  const QColor colour = speakerColor(speaker);
  name.setForeground(colour);
  QColor underline = colour;
  underline.setAlphaF(static_cast<float>(speakerUnderlineAlpha));
  name.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  name.setUnderlineColor(underline);
  name.setAnchor(true);
  name.setAnchorHref(TranscriptLinks::rename(speaker));
  return name;
}

// The stretches of a segment's text, cut to the text, at their places in the transcript.
void placeRanges(const QList<std::pair<int64_t, int64_t>>& stretches, const QString& text, int textStart,
                 QList<TextRange>& placed) {
  const auto length = static_cast<int64_t>(text.size());
  for (const auto& [start, end] : stretches) {
    const int64_t lo = std::clamp<int64_t>(start, 0, length);
    const int64_t hi = std::clamp<int64_t>(end, 0, length);
    if (lo < hi) placed.append({textStart + static_cast<int>(lo), static_cast<int>(hi - lo)});
  }
}

const QString afterTime = QStringLiteral("  ");
const QString afterName = QStringLiteral(": ");

// The positions a text takes once written: a line break written as "\r\n" becomes one block break.
int writtenLength(const QString& text) {
  return static_cast<int>(text.size() - text.count(QStringLiteral("\r\n")));
}

// The positions before the row's spoken text: its time stamp, and its speaker when it has one.
int headLength(const Segment& segment) {
  const qsizetype name = segment.speaker.isEmpty() ? 0 : segment.speaker.size() + afterName.size();
  return static_cast<int>(transcriptTimestamp(segment.startMs).size() + afterTime.size() + name);
}

void markRange(QTextCursor& cursor, TextRange range, const QTextCharFormat& format) {
  const int end = cursor.position();
  cursor.setPosition(range.start);
  cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
  cursor.mergeCharFormat(format);
  cursor.setPosition(end);
}

}  // namespace

TranscriptColours TranscriptColours::current() {
  const QPalette palette = QGuiApplication::palette();
  QColor highlight(0xFF, 0xCC, 0x00);
  highlight.setAlphaF(0.4F);
  return {palette.color(QPalette::WindowText), palette.color(QPalette::PlaceholderText), highlight,
          QColor(0xFF, 0x95, 0x00)};
}

QString transcriptTimestamp(int64_t startMs) {
  const int64_t minutes = startMs / 60000;
  const int64_t seconds = startMs / 1000 - minutes * 60;
  return QStringLiteral("[%1:%2]").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

TranscriptBuild planTranscript(const QList<Segment>& segments, const TranscriptMarks& searchMarks,
                               bool leadingNewline, const BookmarkRanges& bookmarkRanges) {
  TranscriptBuild plan;
  plan.segmentOffsets.reserve(segments.size());
  int rowStart = leadingNewline ? 1 : 0;
  for (const Segment& segment : segments) {
    const int textStart = rowStart + headLength(segment);
    plan.segmentOffsets.append({segment.id, rowStart, textStart});
    placeRanges(searchMarks.value(segment.id), segment.text, textStart, plan.matchRanges);
    placeRanges(bookmarkRanges.value(segment.id), segment.text, textStart, plan.bookmarkRanges);
    // The line break that ends the row.
    rowStart = textStart + writtenLength(segment.text) + 1;
  }
  std::ranges::stable_sort(plan.matchRanges, std::less<>(), &TextRange::start);
  return plan;
}

void writeRows(QTextCursor& cursor, const QList<Segment>& segments, const TranscriptBuild& plan, qsizetype first,
               qsizetype last, int origin, const SpeakerColorFunction& speakerColor,
               const TranscriptColours& colours) {
  if (first >= last) return;
  const RowFormats formats = rowFormats(colours);
  // A meeting has few speakers and many rows: each speaker's format is made once.
  QHash<QString, QTextCharFormat> nameFormats;
  cursor.beginEditBlock();
  cursor.setBlockFormat(formats.block);
  for (qsizetype i = first; i < last; ++i) {
    const Segment& segment = segments[i];
    // Every row but the first begins after a line break, and the first too when the plan puts it past the origin.
    if (i > 0 || cursor.position() - origin < plan.segmentOffsets[0].offset)
      cursor.insertBlock(formats.block, i == 0 ? formats.base : formats.text);
    QTextCharFormat time = formats.time;
    time.setAnchor(true);
    time.setAnchorHref(TranscriptLinks::seek(segment.startMs));
    cursor.insertText(transcriptTimestamp(segment.startMs), time);
    cursor.insertText(afterTime, formats.base);
    if (!segment.speaker.isEmpty()) {
      auto name = nameFormats.constFind(segment.speaker);
      if (name == nameFormats.cend())
        name = nameFormats.insert(segment.speaker, nameFormat(formats.name, segment.speaker, speakerColor));
      cursor.insertText(segment.speaker, *name);
      cursor.insertText(afterName, formats.colon);
    }
    cursor.insertText(segment.text, formats.text);
  }
  const int from = plan.segmentOffsets[first].offset;
  const int to = last < plan.segmentOffsets.size() ? plan.segmentOffsets[last].offset : INT_MAX;
  const auto within = [from, to](const TextRange& range) { return range.start >= from && range.start < to; };
  QTextCharFormat searchMark;
  searchMark.setBackground(colours.searchHighlight);
  for (const TextRange& match : plan.matchRanges | std::views::filter(within))
    markRange(cursor, {origin + match.start, match.length}, searchMark);
  QTextCharFormat bookmarkMark;
  bookmarkMark.setProperty(bookmarkedProperty, true);
  for (const TextRange& range : plan.bookmarkRanges | std::views::filter(within))
    markRange(cursor, {origin + range.start, range.length}, bookmarkMark);
  cursor.endEditBlock();
}

TranscriptBuild writeTranscript(QTextCursor& cursor, const QList<Segment>& segments,
                                const SpeakerColorFunction& speakerColor, const TranscriptMarks& searchMarks,
                                bool leadingNewline, const BookmarkRanges& bookmarkRanges,
                                const TranscriptColours& colours) {
  const int origin = cursor.position();
  TranscriptBuild plan = planTranscript(segments, searchMarks, leadingNewline, bookmarkRanges);
  writeRows(cursor, segments, plan, 0, segments.size(), origin, speakerColor, colours);
  return plan;
}

QString linkAtCursor(const QTextCursor& cursor) {
  // A cursor's format is that of the character before its position.
  const auto hrefBefore = [&](int position) {
    QTextCursor probe(cursor.document());
    probe.setPosition(position);
    return probe.charFormat().anchorHref();
  };
  if (!cursor.hasSelection()) {
    QTextCursor after(cursor.document());
    after.setPosition(cursor.position());
    return after.movePosition(QTextCursor::NextCharacter) ? after.charFormat().anchorHref() : QString();
  }
  // A row holds each link once; the same speaker's link in two rows is two links.
  const QTextDocument& document = *cursor.document();
  if (document.findBlock(cursor.selectionStart()) != document.findBlock(cursor.selectionEnd())) return {};
  const QString first = hrefBefore(cursor.selectionStart() + 1);
  return first == hrefBefore(cursor.selectionEnd()) ? first : QString();
}

}  // namespace minutari::app
