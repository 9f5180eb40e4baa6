#pragma once

#include "app/detail/BookmarkDraft.h"
#include "app/detail/TranscriptDocument.h"
#include "app/detail/TranscriptWriter.h"
#include "app/library/LibraryTypes.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <optional>

class QMenu;

namespace minutari::app {

// One value the view reads and writes back: the write is queued after the update that made it, dropped
// when the view is gone, and skipped when the value already holds.
template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(T)> set;
};

// The meeting's transcript as one read-only text, as tall as its rows so the detail scrolls it with
// everything else: time stamps that seek, speaker names that open the rename sheet, search hits to step
// through, bookmarked stretches underlined and a highlight behind the segment that is playing. Another
// meeting's rows are written as far as a screen shows at once and the rest in idle steps, sooner where a
// place further on is looked up; rows are laid out as they are shown and the rest afterwards; until then
// the height is an estimate.
// `apply` is called with the current inputs on every redraw of the detail; it rebuilds the text only
// when the segments, the search terms, the speaker colours or the bookmarks changed, and appends rows
// when the transcript only grew.
class TranscriptTextView : public QTextBrowser {
  Q_OBJECT

 public:
  // What the panel wires once.
  struct Hooks {
    SpeakerColorFunction speakerColor;
    std::function<void(int64_t ms)> onSeek;
    std::function<void(const QString& speaker)> onSpeakerTap;
    std::function<void(const QString& speaker, const QString& hex)> onRecolor;
    std::function<void(const QString& speaker)> onResetColor;
    std::function<QList<BookmarkFolder>()> bookmarkFolders;
    std::function<std::optional<int64_t>()> lastBookmarkFolderID;
    std::function<void(const BookmarkDraft& draft, std::optional<int64_t> folderID)> onAddBookmark;
    Binding<double> contentHeight;
    Binding<int> matchCount;
    Binding<int> currentMatchIndex;
    Binding<std::optional<int64_t>> pendingScrollSegmentID;
  };
  // What changes from redraw to redraw.
  struct Inputs {
    QList<Segment> segments;
    QList<Bookmark> bookmarks;
    TranscriptMarks searchMarks;
    // Changes whenever a speaker's colour may have changed; compared as it stands.
    QString colorKey;
    std::optional<int64_t> currentSegmentID;
    bool autoScroll = false;
    int currentMatchIndex = 0;
    std::optional<int64_t> pendingScrollSegmentID;
  };

  explicit TranscriptTextView(Hooks hooks, QWidget* parent = nullptr);

  void apply(const Inputs& inputs);

  // The menu a right-click at `pos` opens: the selection's bookmark menu, else the speaker menu of a name
  // under the pointer, else the standard one.
  QMenu* menuAt(QPoint pos);
  QMenu* speakerMenu(const QString& speaker);
  // None when the range proposes no bookmark.
  QMenu* bookmarkMenu(TextRange selection);
  std::optional<BookmarkDraft> draftFor(TextRange selection) const;
  // A link under the pointer handled as a click: true when it was one of the transcript's own.
  bool activateLink(const QString& href);

  const QList<TextRange>& matchRanges() const { return writer_.plan().matchRanges; }
  const QList<SegmentOffset>& segmentOffsets() const { return writer_.plan().segmentOffsets; }
  const QList<TextRange>& bookmarkRanges() const { return writer_.plan().bookmarkRanges; }
  int appliedMatchIndex() const { return appliedMatchIndex_; }
  // The rectangle behind the playing segment, in the view's coordinates.
  std::optional<QRectF> playingHighlight() const { return highlightRect_; }
  std::optional<TextRange> flashedRange() const { return flash_; }
  // How often the text was built anew or extended; for the tests and the benchmark.
  int builds() const { return builds_; }
  // Whether every row is written into the text.
  bool isWhole() const { return writer_.isWhole(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The detail's scroll area scrolls the transcript; the view has nothing of its own to scroll.
  void wheelEvent(QWheelEvent* event) override;

 private:
  // The menu for the link `href` at `pos`, a selection's bookmark menu first.
  QMenu* menuFor(const QString& href, QPoint pos);
  void rebuildIfChanged(const Inputs& inputs);
  void rebuild(const Inputs& inputs, const BookmarkRanges& ranges);
  // Shows the match `index` (round the ends); `withCaret` selects it too, as a step to it or a chosen hit does.
  void jump(int index, bool withCaret);
  bool jumpToSegment(int64_t segmentID);
  void applyCurrentSegment(std::optional<int64_t> segmentID, bool autoScroll);
  std::optional<TextRange> rowRange(qsizetype row) const;
  // Where the document's origin stands in the view's coordinates, negated.
  QPointF scrolled() const;
  void scrollIntoView(TextRange range, bool onlyIfHidden);
  void scrollNow(TextRange range, bool onlyIfHidden);
  void reportHeight();
  void followCaret(int before);
  bool isQuickBookmarkKey(const QKeyEvent* event) const;
  bool quickBookmark();
  TextRange selection() const;
  template <class T>
  void queueWrite(const Binding<T>& binding, T value);

  Hooks hooks_;
  Inputs inputs_;
  QList<Segment> lastSegments_;
  TranscriptMarks lastSearchMarks_;
  QString lastColorKey_;
  QString lastBookmarkKey_;
  int appliedMatchIndex_ = -1;
  std::optional<int64_t> appliedSegmentID_;
  std::optional<qsizetype> appliedSegmentIndex_;
  std::optional<QRectF> highlightRect_;
  std::optional<TextRange> flash_;
  QTimer flashTimer_;
  TranscriptWriter writer_;
  QString pressedHref_;
  int builds_ = 0;
};

}  // namespace minutari::app
