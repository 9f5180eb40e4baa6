#pragma once

#include "app/detail/TranscriptDocument.h"

#include <QObject>
#include <QTimer>

class QTextDocument;

namespace minutari::app {

// A transcript's rows written into a document a part at a time. Where every row, hit and bookmarked
// stretch stands is known from the start; the rows are written as far as asked, and the rest in idle
// steps after. Each part is written with the document's page taken away, so the text is not laid out as
// it grows but lazily once the page is back: what is shown or looked up first, the rest a step at a time.
class TranscriptWriter : public QObject {
 public:
  TranscriptWriter(QTextDocument& document, SpeakerColorFunction speakerColor);

  // Clears the document for `segments`, written up to `rowsNow` rows at once.
  void start(const QList<Segment>& segments, const TranscriptMarks& searchMarks, const BookmarkRanges& bookmarks,
             qsizetype rowsNow);
  // Writes what is left of the rows, then `added` after them, with no search hits.
  void append(const QList<Segment>& added);
  // Writes the rows up to the one holding `position`, and the one after it.
  void writeThrough(int position);

  const TranscriptBuild& plan() const { return plan_; }
  bool isWhole() const { return written_ == plan_.segmentOffsets.size(); }
  qsizetype rowsToCome() const { return plan_.segmentOffsets.size() - written_; }

 private:
  void writeUpTo(qsizetype rows);

  QTextDocument& document_;
  SpeakerColorFunction speakerColor_;
  QList<Segment> segments_;
  TranscriptBuild plan_;
  qsizetype written_ = 0;
  QTimer step_;
};

}  // namespace minutari::app
