#include "app/detail/TranscriptWriter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace minutari::app {

namespace {

// Rows written in one idle step: a few milliseconds of work.
constexpr qsizetype rowsPerStep = 1000;

}  // namespace

TranscriptWriter::TranscriptWriter(QTextDocument& document, SpeakerColorFunction speakerColor)
    : document_(document), speakerColor_(std::move(speakerColor)) {
  step_.setSingleShot(true);
  step_.setInterval(0);
  connect(&step_, &QTimer::timeout, this, [this] { writeUpTo(written_ + rowsPerStep); });
}

void TranscriptWriter::start(const QList<Segment>& segments, const TranscriptMarks& searchMarks,
                             const BookmarkRanges& bookmarks, qsizetype rowsNow) {
  step_.stop();
  document_.clear();
  segments_ = segments;
  plan_ = planTranscript(segments, searchMarks, false, bookmarks);
  written_ = 0;
  writeUpTo(rowsNow);
}

void TranscriptWriter::append(const QList<Segment>& added) {
  writeUpTo(plan_.segmentOffsets.size());
  QTextCursor cursor(&document_);
  cursor.movePosition(QTextCursor::End);
  const int shift = cursor.position();
  const TranscriptBuild built = writeTranscript(cursor, added, speakerColor_, {}, true, {});
  for (SegmentOffset entry : built.segmentOffsets) {
    entry.offset += shift;
    entry.textOffset += shift;
    plan_.segmentOffsets.append(entry);
  }
  segments_.append(added);
  written_ = plan_.segmentOffsets.size();
  plan_.matchRanges.clear();
}

void TranscriptWriter::writeThrough(int position) {
  const auto after = std::ranges::upper_bound(plan_.segmentOffsets, position, std::less<>(), &SegmentOffset::offset);
  writeUpTo(after - plan_.segmentOffsets.begin() + 1);
}

void TranscriptWriter::writeUpTo(qsizetype rows) {
  const qsizetype last = std::min(rows, plan_.segmentOffsets.size());
  if (last <= written_) return;
  const QSizeF page = document_.pageSize();
  document_.setPageSize(QSizeF(0, 0));
  QTextCursor cursor(&document_);
  cursor.movePosition(QTextCursor::End);
  writeRows(cursor, segments_, plan_, written_, last, 0, speakerColor_);
  written_ = last;
  document_.setPageSize(page);
  if (isWhole()) {
    step_.stop();
  } else {
    step_.start();
  }
}

}  // namespace minutari::app
