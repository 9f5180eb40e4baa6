#include "app/detail/TranscriptTextView.h"

#include "app/detail/SpeakerColor.h"
#include "app/detail/TranscriptChanges.h"
#include "app/detail/TranscriptGeometry.h"
#include "app/support/CaretText.h"
#include "app/support/FocusRing.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

namespace minutari::app {

namespace {

constexpr int flashMs = 800;
constexpr double highlightRadius = 3;
constexpr double playingAlpha = 0.18;
constexpr double bookmarkUnderlineWidth = 2;
constexpr double reportedHeightTolerance = 0.5;
// More rows than any screen shows, written before another meeting's transcript is first painted.
constexpr qsizetype firstRows = 200;

QColor playingColour(const QPalette& palette) {
  QColor colour = palette.color(QPalette::Highlight);
  colour.setAlphaF(static_cast<float>(playingAlpha));
  return colour;
}

}  // namespace

TranscriptTextView::TranscriptTextView(Hooks hooks, QWidget* parent)
    : QTextBrowser(parent),
      hooks_(std::move(hooks)),
      writer_(*document(), hooks_.speakerColor ? hooks_.speakerColor : derivedSpeakerColor) {
  if (!hooks_.speakerColor) hooks_.speakerColor = derivedSpeakerColor;
  setReadOnly(true);
  // Read-only, the text still takes a caret and a selection from the keyboard: a keyboard or screen-reader
  // user selects words to bookmark them, and reads the rows with the caret.
  setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
  setAccessibleName(QStringLiteral("Transcript"));
  readAsCaretText(*this);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setUndoRedoEnabled(false);
  setFrameShape(QFrame::NoFrame);
  FocusRing::showOnText(*this);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  document()->setDocumentMargin(0);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  flashTimer_.setSingleShot(true);
  flashTimer_.setInterval(flashMs);
  connect(&flashTimer_, &QTimer::timeout, this, [this] {
    flash_.reset();
    viewport()->update();
  });
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          &TranscriptTextView::reportHeight);
}

template <class T>
void TranscriptTextView::queueWrite(const Binding<T>& binding, T value) {
  if (!binding.set) return;
  QMetaObject::invokeMethod(
      this,
      [binding, value] {
        if (!binding.get || binding.get() != value) binding.set(value);
      },
      Qt::QueuedConnection);
}

void TranscriptTextView::apply(const Inputs& inputs) {
  inputs_ = inputs;
  rebuildIfChanged(inputs);
  if (inputs.pendingScrollSegmentID) {
    // A request made before the transcript arrived waits for it; one for a segment it lacks is dropped.
    const bool found = jumpToSegment(*inputs.pendingScrollSegmentID);
    if (!inputs.segments.isEmpty() || found) queueWrite(hooks_.pendingScrollSegmentID, std::optional<int64_t>());
  } else if (!writer_.plan().matchRanges.isEmpty() && appliedMatchIndex_ != inputs.currentMatchIndex) {
    // A step from the match in view takes the caret along; the text built again only shows the match again.
    jump(inputs.currentMatchIndex, appliedMatchIndex_ >= 0);
  }
  applyCurrentSegment(inputs.currentSegmentID, inputs.autoScroll);
}

void TranscriptTextView::rebuildIfChanged(const Inputs& inputs) {
  const QString bookmarks = bookmarkKey(inputs.bookmarks);
  const bool sameColours = inputs.colorKey == lastColorKey_;
  const bool sameBookmarks = bookmarks == lastBookmarkKey_;
  if (sameRows(inputs.segments, lastSegments_) && inputs.searchMarks == lastSearchMarks_ && sameColours && sameBookmarks) return;
  const bool grewOnly = inputs.searchMarks.isEmpty() && lastSearchMarks_.isEmpty() && sameColours && sameBookmarks &&
                        !lastSegments_.isEmpty() && lastSegments_.size() < inputs.segments.size() &&
                        startsWithRows(inputs.segments, lastSegments_);
  if (grewOnly) {
    writer_.append(inputs.segments.mid(lastSegments_.size()));
  } else {
    rebuild(inputs, rangesOf(inputs.bookmarks));
  }
  ++builds_;
  lastSegments_ = inputs.segments;
  lastSearchMarks_ = inputs.searchMarks;
  lastColorKey_ = inputs.colorKey;
  lastBookmarkKey_ = bookmarks;
  appliedMatchIndex_ = -1;
  appliedSegmentID_.reset();
  appliedSegmentIndex_.reset();
  if (highlightRect_) viewport()->update(highlightRect_->toAlignedRect());
  highlightRect_.reset();
  reportHeight();
  queueWrite(hooks_.matchCount, static_cast<int>(writer_.plan().matchRanges.size()));
}

void TranscriptTextView::rebuild(const Inputs& inputs, const BookmarkRanges& ranges) {
  // A selection belongs to its meeting's text: the same offsets in another meeting mean other words.
  const bool sameMeeting = !inputs.segments.isEmpty() && !lastSegments_.isEmpty() &&
                           inputs.segments.first().meetingID == lastSegments_.first().meetingID;
  const TextRange kept = sameMeeting ? selection() : TextRange{0, 0};
  // The same meeting's text built again is written whole, so that no row in view goes blank for a moment.
  writer_.start(inputs.segments, inputs.searchMarks, ranges, sameMeeting ? inputs.segments.size() : firstRows);
  // Within one meeting the selection survives, cut to the new text.
  const int length = document()->characterCount() - 1;
  const int start = std::min(kept.start, length);
  QTextCursor selected(document());
  selected.setPosition(start);
  selected.setPosition(start + std::max(0, std::min(kept.length, length - start)), QTextCursor::KeepAnchor);
  setTextCursor(selected);
}

void TranscriptTextView::reportHeight() {
  // The focus ring's room around the text counts with the text.
  const double height = estimatedTextHeight(*document(), static_cast<int>(writer_.rowsToCome())) + 2 * frameWidth();
  if (!hooks_.contentHeight.set) return;
  QMetaObject::invokeMethod(
      this,
      [binding = hooks_.contentHeight, height] {
        if (!binding.get || std::abs(binding.get() - height) > reportedHeightTolerance) binding.set(height);
      },
      Qt::QueuedConnection);
}

void TranscriptTextView::jump(int index, bool withCaret) {
  if (writer_.plan().matchRanges.isEmpty()) return;
  const auto count = static_cast<int>(writer_.plan().matchRanges.size());
  const int wrapped = ((index % count) + count) % count;
  const TextRange match = writer_.plan().matchRanges[wrapped];
  scrollIntoView(match, false);
  if (withCaret) {
    // The match, written by now, is selected: a screen reader reads the match the eye sees flash, and the caret
    // keys go on from there.
    QTextCursor atMatch(document());
    atMatch.setPosition(match.start);
    atMatch.setPosition(match.end(), QTextCursor::KeepAnchor);
    setTextCursor(atMatch);
  }
  flash_ = match;
  flashTimer_.start();
  viewport()->update();
  appliedMatchIndex_ = wrapped;
  if (inputs_.currentMatchIndex != wrapped) queueWrite(hooks_.currentMatchIndex, wrapped);
}

bool TranscriptTextView::jumpToSegment(int64_t segmentID) {
  const auto entry = std::ranges::find(writer_.plan().segmentOffsets, segmentID, &SegmentOffset::segmentID);
  if (entry == writer_.plan().segmentOffsets.end()) return false;
  const auto match = std::ranges::find_if(writer_.plan().matchRanges, [&](const TextRange& range) { return range.start >= entry->offset; });
  if (match != writer_.plan().matchRanges.end()) {
    jump(static_cast<int>(match - writer_.plan().matchRanges.begin()), true);
  } else {
    writer_.writeThrough(entry->offset);
    scrollIntoView({std::min(entry->offset, document()->characterCount() - 1), 0}, false);
  }
  return true;
}

void TranscriptTextView::applyCurrentSegment(std::optional<int64_t> segmentID, bool autoScroll) {
  if (segmentID == appliedSegmentID_ || writer_.plan().segmentOffsets.isEmpty()) return;
  std::optional<qsizetype> index;
  if (segmentID) {
    const auto entry = std::ranges::find(writer_.plan().segmentOffsets, *segmentID, &SegmentOffset::segmentID);
    if (entry != writer_.plan().segmentOffsets.end()) index = entry - writer_.plan().segmentOffsets.begin();
  }
  if (index) writer_.writeThrough(writer_.plan().segmentOffsets[*index].offset);
  const std::optional<TextRange> row = index ? rowRange(*index) : std::nullopt;
  const std::optional<QRectF> rect = row ? boundingRect(*document(), *row, scrolled()) : std::nullopt;
  if (rect != highlightRect_) {
    if (highlightRect_) viewport()->update(highlightRect_->toAlignedRect());
    if (rect) viewport()->update(rect->toAlignedRect());
  }
  highlightRect_ = rect;
  const std::optional<qsizetype> previous = appliedSegmentIndex_;
  appliedSegmentID_ = segmentID;
  appliedSegmentIndex_ = index;
  // Playback moving on to the next row keeps it in view; a seek or a click elsewhere does not scroll.
  if (autoScroll && row && previous && index && *index == *previous + 1) scrollIntoView(*row, true);
}

std::optional<TextRange> TranscriptTextView::rowRange(qsizetype row) const {
  const int length = document()->characterCount() - 1;
  const int start = writer_.plan().segmentOffsets[row].offset;
  const int end = row + 1 < writer_.plan().segmentOffsets.size() ? writer_.plan().segmentOffsets[row + 1].offset : length;
  if (start < 0 || start >= end || end > length) return std::nullopt;
  return TextRange{start, end - start};
}

QPointF TranscriptTextView::scrolled() const {
  return {static_cast<double>(horizontalScrollBar()->value()), static_cast<double>(verticalScrollBar()->value())};
}

// After the current update: a text just built gets its new height first, and the detail's column is laid
// out again, so the place scrolled to is where the range now stands.
void TranscriptTextView::scrollIntoView(TextRange range, bool onlyIfHidden) {
  writer_.writeThrough(range.end());
  QMetaObject::invokeMethod(
      this,
      [this, range, onlyIfHidden] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scrollNow(range, onlyIfHidden);
      },
      Qt::QueuedConnection);
}

void TranscriptTextView::scrollNow(TextRange range, bool onlyIfHidden) {
  if (range.end() > document()->characterCount() - 1) return;
  QRectF rect;
  if (range.length == 0) {
    QTextCursor at(document());
    at.setPosition(range.start);
    rect = cursorRect(at);
  } else if (const auto bounds = boundingRect(*document(), range, scrolled())) {
    rect = *bounds;
  } else {
    return;
  }
  QScrollArea* area = nullptr;
  for (QWidget* ancestor = parentWidget(); ancestor != nullptr && area == nullptr; ancestor = ancestor->parentWidget()) {
    area = qobject_cast<QScrollArea*>(ancestor);
  }
  if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(this)) return;
  const QRect inArea(viewport()->mapTo(area->viewport(), rect.topLeft().toPoint()), rect.size().toSize());
  if (onlyIfHidden && area->viewport()->rect().contains(inArea)) return;
  const QPoint inContent = viewport()->mapTo(area->widget(), rect.center().toPoint());
  area->ensureVisible(inContent.x(), inContent.y(), 0, static_cast<int>(rect.height() / 2) + 4);
}

void TranscriptTextView::paintEvent(QPaintEvent* event) {
  if (highlightRect_) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(playingColour(palette()));
    painter.drawRoundedRect(*highlightRect_, highlightRadius, highlightRadius);
  }
  QTextBrowser::paintEvent(event);
  QPainter painter(viewport());
  const QColor underline = TranscriptColours::current().bookmarkUnderline;
  // Rows not laid out yet are not shown: their stretches are skipped rather than laid out for nothing.
  const std::optional<QTextBlock> laidOut = lastLaidOutBlock(*document());
  const int laidOutEnd = laidOut ? laidOut->position() + laidOut->length() : 0;
  for (const TextRange& range : std::as_const(writer_.plan().bookmarkRanges)) {
    if (range.start >= laidOutEnd) continue;
    for (const QRectF& line : lineRects(*document(), range, scrolled())) {
      if (!line.intersects(event->rect())) continue;
      painter.fillRect(QRectF(line.left(), line.bottom() - bookmarkUnderlineWidth, line.width(), bookmarkUnderlineWidth),
                       underline);
    }
  }
  if (flash_) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(TranscriptColours::current().bookmarkUnderline, 1.5));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& line : lineRects(*document(), *flash_, scrolled())) painter.drawRoundedRect(line.adjusted(-2, -1, 2, 1), 3, 3);
  }
}


}  // namespace minutari::app
