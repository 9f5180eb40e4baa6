// The transcript as one text: when it is built again, the navigation it does, its links, its menus and
// the bookmarks a selection proposes.
#include "app/detail/SpeakerColor.h"
#include "app/detail/TranscriptLinks.h"
#include "app/detail/TranscriptTextView.h"
#include "app/support/CaretText.h"
#include "tests/app/detail/TranscriptSegments.h"
#include "tests/app/testing/QtPrinting.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

const auto segment = test::transcriptLine;

QList<Segment> rows(int count, const QString& text = QStringLiteral("we plan the plan")) {
  QList<Segment> segments;
  for (int i = 0; i < count; ++i) segments.append(segment(i + 1, i * 1000, QStringLiteral("Speaker %1").arg(i % 2 + 1), text));
  return segments;
}

// Search marks on every occurrence of `word` in the rows, as the core would report a search for it.
TranscriptMarks marksOf(const QList<Segment>& segments, const QString& word) {
  TranscriptMarks marks;
  for (const Segment& row : segments) {
    for (qsizetype at = row.text.indexOf(word); at >= 0; at = row.text.indexOf(word, at + word.size()))
      marks[row.id].append({at, at + word.size()});
  }
  return marks;
}

// The texts as the menu shows them, an ampersand marking a shortcut taken out.
QStringList titles(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) texts.append(action->isSeparator() ? QStringLiteral("-") : action->iconText());
  return texts;
}

QAction* action(const QMenu* menu, const QString& text) {
  for (QAction* candidate : menu->actions()) {
    if (candidate->iconText() == text) return candidate;
  }
  return nullptr;
}

// The view over bindings held here, as the panel holds them in the model.
class TranscriptTextViewTest : public ::testing::Test {
 protected:
  TranscriptTextViewTest() {
    TranscriptTextView::Hooks hooks;
    hooks.speakerColor = [](const QString&) { return QColor(Qt::darkGreen); };
    hooks.onSeek = [this](int64_t ms) { seeks.push_back(ms); };
    hooks.onSpeakerTap = [this](const QString& speaker) { taps.append(speaker); };
    hooks.onRecolor = [this](const QString& speaker, const QString& hex) { recolors.append(speaker + QLatin1Char('=') + hex); };
    hooks.onResetColor = [this](const QString& speaker) { resets.append(speaker); };
    hooks.bookmarkFolders = [this] { return folders; };
    hooks.lastBookmarkFolderID = [this] { return lastFolder; };
    hooks.onAddBookmark = [this](const BookmarkDraft& draft, std::optional<int64_t> folder) { added.push_back({draft, folder}); };
    hooks.contentHeight = {[this] { return height; }, [this](double value) {
      height = value;
      ++heightWrites;
    }};
    hooks.matchCount = {[this] { return matchCount; }, [this](int value) {
      matchCount = value;
      ++countWrites;
    }};
    hooks.currentMatchIndex = {[this] { return matchIndex; }, [this](int value) { matchIndex = value; }};
    hooks.pendingScrollSegmentID = {[this] { return pendingScroll; },
                                    [this](std::optional<int64_t> value) { pendingScroll = value; }};
    view = std::make_unique<TranscriptTextView>(std::move(hooks));
    view->resize(500, 400);
    view->show();
  }

  // One redraw of the panel: the inputs with the bound values as they stand, then the queued writes.
  void redraw() {
    inputs.currentMatchIndex = matchIndex;
    inputs.pendingScrollSegmentID = pendingScroll;
    view->apply(inputs);
    QCoreApplication::processEvents();
  }
  void select(int start, int end) {
    QTextCursor cursor(view->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
  }
  QString text() const { return view->document()->toPlainText(); }
  int positionOf(const QString& part, int from = 0) const { return static_cast<int>(text().indexOf(part, from)); }
  QPoint pointAt(int position) const {
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    return view->cursorRect(cursor).center() + QPoint(2, 0);
  }

  TranscriptTextView::Inputs inputs;
  double height = 0;
  int matchCount = 0;
  int matchIndex = 0;
  std::optional<int64_t> pendingScroll;
  int heightWrites = 0;
  int countWrites = 0;
  std::vector<int64_t> seeks;
  QStringList taps;
  QStringList recolors;
  QStringList resets;
  QList<BookmarkFolder> folders;
  std::optional<int64_t> lastFolder;
  std::vector<std::pair<BookmarkDraft, std::optional<int64_t>>> added;
  std::unique_ptr<TranscriptTextView> view;
};

TEST_F(TranscriptTextViewTest, TheSameInputsTwiceRebuildAndReportNothing) {
  inputs.segments = rows(3);
  redraw();
  EXPECT_EQ(view->builds(), 1);
  EXPECT_GT(height, 1.0);
  select(2, 6);
  const int heights = heightWrites;
  const int counts = countWrites;
  inputs.segments = rows(3);  // equal rows in a list of its own
  redraw();
  redraw();
  EXPECT_EQ(view->builds(), 1);
  EXPECT_EQ(heightWrites, heights);
  EXPECT_EQ(countWrites, counts);
  EXPECT_EQ(view->textCursor().selectionStart(), 2);
  EXPECT_EQ(view->textCursor().selectionEnd(), 6);
}

TEST_F(TranscriptTextViewTest, RowsAddedAtTheEndAreAppendedWithTheirOffsets) {
  inputs.segments = rows(2);
  redraw();
  const double twoRows = height;
  inputs.segments = rows(5);
  inputs.segments[4].text = QStringLiteral("the last word here");
  redraw();
  EXPECT_EQ(view->builds(), 2);
  EXPECT_GT(height, twoRows);
  EXPECT_EQ(text().count(QLatin1Char('\n')), 4);
  EXPECT_TRUE(text().endsWith(QStringLiteral("[0:04]  Speaker 1: the last word here")));

  TranscriptTextView whole{TranscriptTextView::Hooks{}};
  whole.resize(500, 400);
  whole.show();
  whole.apply(inputs);
  EXPECT_EQ(view->segmentOffsets(), whole.segmentOffsets());
  EXPECT_EQ(text(), whole.document()->toPlainText());

  const int word = positionOf(QStringLiteral("word"));
  const auto draft = view->draftFor({word, 4});
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->segmentID, 5);
  EXPECT_EQ(draft->startMs, 4000);
  EXPECT_EQ(draft->quote, QStringLiteral("word"));
  EXPECT_EQ(draft->charStart, 9);
  EXPECT_EQ(draft->charEnd, 13);
}

QString wholeText(const QList<Segment>& segments) {
  QTextDocument document;
  QTextCursor cursor(&document);
  writeTranscript(cursor, segments, derivedSpeakerColor, {}, false, {});
  return document.toPlainText();
}

// Another meeting's long transcript shows at once: its first rows are written, and painting and the
// reported height lay out only the rows in view, even with a bookmark underlined at the very end; the
// other rows are written in the background, the layout follows and the height then becomes exact.
TEST_F(TranscriptTextViewTest, ALongTranscriptIsWrittenAndLaidOutWhereShownAndTheRestFollows) {
  constexpr int count = 3000;
  inputs.segments = rows(count);
  Bookmark marked;
  marked.id = 1;
  marked.segmentID = count;
  marked.charStart = 3;
  marked.charEnd = 7;
  inputs.bookmarks = {marked};
  redraw();
  view->repaint();
  ASSERT_EQ(view->bookmarkRanges().size(), 1);
  EXPECT_FALSE(view->isWhole()) << "rows far past the screen are written before it is painted";
  EXPECT_EQ(view->document()->lastBlock().layout()->lineCount(), 0) << "the last row is laid out before it is shown";
  const double estimated = height;

  ASSERT_TRUE(QTest::qWaitFor([&] { return view->isWhole(); }, 30000));
  EXPECT_EQ(text(), wholeText(inputs.segments));
  EXPECT_TRUE(view->document()->lastBlock().text().startsWith(QStringLiteral("[49:59]")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->document()->lastBlock().layout()->lineCount() > 0; }, 30000));
  // The text and the room of the focus ring around it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return height == view->document()->size().height() + 2 * view->frameWidth(); }, 30000));
  EXPECT_NEAR(estimated, height, height * 0.02) << "rows of one kind are estimated at their laid-out height";
}

// A place far down a text still being written is written the moment it is looked up: the playing row, a
// requested segment, a search hit stepped to. The whole meeting's hits are counted from the start.
TEST_F(TranscriptTextViewTest, AFarPlaceInATextStillBeingWrittenIsWrittenWhenLookedUp) {
  static constexpr int count = 3000;
  const std::vector<std::function<void()>> lookUps{
      [this] { inputs.currentSegmentID = count; },
      [this] { inputs.pendingScrollSegmentID = count; },
      [this] {
        inputs.searchMarks = marksOf(inputs.segments, QStringLiteral("plan"));
        inputs.currentMatchIndex = 2 * count - 1;
      },
  };
  for (std::size_t i = 0; i < lookUps.size(); ++i) {
    SCOPED_TRACE(i);
    inputs = {};
    inputs.segments = rows(count);
    for (Segment& row : inputs.segments) row.meetingID = QString::number(i);
    lookUps[i]();
    // No idle step comes between.
    view->apply(inputs);
    const int lastRow = view->segmentOffsets().last().offset;
    EXPECT_LT(lastRow, view->document()->characterCount() - 1) << "the last row is written";
    EXPECT_TRUE(text().mid(lastRow).startsWith(QStringLiteral("[49:59]  Speaker 2: we plan the plan")));
    if (!inputs.searchMarks.isEmpty()) {
      EXPECT_EQ(view->matchRanges().size(), 2 * count);
      EXPECT_EQ(view->flashedRange(), view->matchRanges().last());
      EXPECT_EQ(text().mid(view->matchRanges().last().start, 4), QStringLiteral("plan"));
    }
  }
}

TEST_F(TranscriptTextViewTest, NewMarksRebuildAndGoToTheFirstMatch) {
  inputs.segments = rows(3);
  redraw();
  matchIndex = 2;
  inputs.searchMarks = marksOf(inputs.segments, QStringLiteral("plan"));
  matchIndex = 0;
  redraw();
  EXPECT_EQ(view->builds(), 2);
  EXPECT_EQ(matchCount, 6);
  EXPECT_EQ(view->appliedMatchIndex(), 0);
  EXPECT_EQ(view->flashedRange(), view->matchRanges().first());
}

TEST_F(TranscriptTextViewTest, TheMatchIndexWrapsAndIsWrittenBack) {
  inputs.segments = rows(1, QStringLiteral("a b a b a b a c a"));
  inputs.searchMarks = marksOf(inputs.segments, QStringLiteral("a"));
  redraw();
  ASSERT_EQ(matchCount, 5);
  matchIndex = -1;
  redraw();
  EXPECT_EQ(view->flashedRange(), view->matchRanges()[4]);
  EXPECT_EQ(matchIndex, 4);
  matchIndex = 5;
  redraw();
  EXPECT_EQ(view->flashedRange(), view->matchRanges()[0]);
  EXPECT_EQ(matchIndex, 0);
}

// Read by a screen reader, the match gone to is where the caret is, selected, and every match is a run of the
// background the eye sees it on; the rest of a row reads without one.
TEST_F(TranscriptTextViewTest, TheMatchGoneToHoldsTheCaretAndEveryMatchReadsWithItsBackground) {
  inputs.segments = rows(2, QStringLiteral("we plan the plan"));
  inputs.searchMarks = marksOf(inputs.segments, QStringLiteral("plan"));
  redraw();
  ASSERT_EQ(matchCount, 4);
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(view.get())->textInterface();
  ASSERT_NE(text, nullptr);
  const auto selected = [&] {
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    return TextRange{start, end - start};
  };
  // Each a step from the match before, as Ctrl+G and the navigator's buttons make them.
  for (const int index : {2, 1, -1}) {
    SCOPED_TRACE(index);
    matchIndex = index;
    redraw();
    const TextRange match = view->matchRanges()[view->appliedMatchIndex()];
    EXPECT_EQ(text->selectionCount(), 1);
    EXPECT_EQ(selected(), match);
    EXPECT_EQ(text->cursorPosition(), match.end());
    EXPECT_EQ(text->text(match.start, match.end()), QStringLiteral("plan"));
  }
  const QColor highlight = TranscriptColours::current().searchHighlight;
  const QString marked =
      QStringLiteral("background-color:rgb(%1,%2,%3);").arg(highlight.red()).arg(highlight.green()).arg(highlight.blue());
  for (const TextRange& match : view->matchRanges()) {
    for (const int offset : {match.start, match.end() - 1}) {
      int start = -1;
      int end = -1;
      EXPECT_EQ(text->attributes(offset, &start, &end), marked) << offset;
      EXPECT_EQ((TextRange{start, end - start}), match) << offset;
    }
  }
  // Between the two matches of the first row: " the ", a run of its own without a background.
  const TextRange first = view->matchRanges()[0];
  const TextRange second = view->matchRanges()[1];
  int start = -1;
  int end = -1;
  EXPECT_EQ(text->attributes(first.end() + 1, &start, &end), QString());
  EXPECT_EQ((TextRange{start, end - start}), (TextRange{first.end(), second.start - first.end()}));
}

TEST_F(TranscriptTextViewTest, APendingScrollWaitsForTheTranscriptAndIsThenClearedFoundOrNot) {
  pendingScroll = 3;
  redraw();
  EXPECT_EQ(pendingScroll, 3) << "waits while there is no transcript";

  inputs.segments = rows(2);
  redraw();
  EXPECT_EQ(pendingScroll, std::nullopt) << "a segment the transcript lacks is dropped";

  inputs.segments = rows(4);
  inputs.searchMarks = marksOf(inputs.segments, QStringLiteral("plan"));
  redraw();
  pendingScroll = 3;
  redraw();
  EXPECT_EQ(pendingScroll, std::nullopt);
  const int rowStart = view->segmentOffsets()[2].offset;
  const auto first = std::ranges::find_if(view->matchRanges(), [&](const TextRange& r) { return r.start >= rowStart; });
  EXPECT_EQ(view->appliedMatchIndex(), first - view->matchRanges().begin());
  EXPECT_EQ(matchIndex, view->appliedMatchIndex());
}

TEST_F(TranscriptTextViewTest, PlaybackAndTheKeyboardCaretScrollTheirRowIntoView) {
  QScrollArea area;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  view->setParent(content);
  column->addWidget(view.get());
  area.setWidget(content);
  area.setWidgetResizable(true);
  area.resize(400, 60);
  inputs.segments = rows(12);
  inputs.autoScroll = true;
  area.show();
  redraw();
  view->setFixedHeight(static_cast<int>(height) + 1);
  QCoreApplication::processEvents();
  QScrollBar* bar = area.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);

  inputs.currentSegmentID = 3;
  redraw();
  EXPECT_TRUE(view->playingHighlight());
  inputs.currentSegmentID = 7;
  redraw();
  EXPECT_EQ(bar->value(), 0) << "a jump to another row does not scroll";
  inputs.currentSegmentID = 8;
  redraw();
  EXPECT_GT(bar->value(), 0) << "playback moving on to the next, hidden row brings it into view";
  const int scrolled = bar->value();
  inputs.autoScroll = false;
  inputs.currentSegmentID = 9;
  redraw();
  EXPECT_EQ(bar->value(), scrolled) << "not while paused";
  inputs.currentSegmentID.reset();
  redraw();
  EXPECT_FALSE(view->playingHighlight());

  // The caret moved by the keyboard brings its row into view, both ways.
  const auto caretShown = [&] {
    const QRect caret = view->cursorRect();
    return area.viewport()->rect().contains(QRect(view->viewport()->mapTo(area.viewport(), caret.topLeft()), caret.size()));
  };
  bar->setValue(0);
  QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_FALSE(caretShown());
  QCoreApplication::processEvents();
  EXPECT_TRUE(caretShown());
  QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_TRUE(caretShown());
  QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::processEvents();
  bar->setValue(0);
  QTest::keyClick(view.get(), Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_TRUE(caretShown()) << "a line up from the end";
  // The fixture keeps the view; the scroll area goes first.
  view->setParent(nullptr);
}

TEST_F(TranscriptTextViewTest, TheSelectionIsCutToAShorterTextOnRebuild) {
  inputs.segments = rows(4);
  redraw();
  const int length = static_cast<int>(text().size());
  select(10, length);
  inputs.segments = rows(2);
  inputs.segments[1].text = QStringLiteral("short");
  redraw();
  EXPECT_EQ(view->textCursor().selectionStart(), 10);
  EXPECT_EQ(view->textCursor().selectionEnd(), text().size());
}

TEST_F(TranscriptTextViewTest, ClickedLinksSeekOrAskForARename) {
  const QString label = QStringLiteral("A&B #1 %Ren\u00E9");
  inputs.segments = {segment(1, 62000, label, QStringLiteral("hello"))};
  view->show();
  redraw();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointAt(positionOf(QStringLiteral("A&B")) + 1));
  EXPECT_EQ(taps, QStringList{label});
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointAt(2));
  EXPECT_EQ(seeks, std::vector<int64_t>{62000});
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointAt(positionOf(QStringLiteral("hello")) + 2));
  EXPECT_EQ(seeks.size(), 1U);
  EXPECT_EQ(taps.size(), 1);

  EXPECT_FALSE(view->activateLink(QStringLiteral("minutari://seek?ms=abc")));
  EXPECT_FALSE(view->activateLink(QStringLiteral("minutari://rename?speaker=")));
  EXPECT_FALSE(view->activateLink(QStringLiteral("https://example.com")));
  EXPECT_EQ(seeks.size(), 1U);
  EXPECT_EQ(taps.size(), 1);
}

TEST_F(TranscriptTextViewTest, ASelectionProposesABookmarkOfItsFirstRow) {
  inputs.segments = {segment(1, 0, QStringLiteral("Me"), QStringLiteral("go go now")),
                     segment(2, 5000, QString(), QStringLiteral("next row"))};
  redraw();
  const int text0 = view->segmentOffsets()[0].textOffset;

  const auto words = view->draftFor({text0 + 3, 6});
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, (BookmarkDraft{QStringLiteral("m1"), 1, 0, 3, 9, QStringLiteral("Me"), QStringLiteral("go now")}));

  const auto repeated = view->draftFor({text0 + 3, 2});
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->charStart, 3) << "the second \"go\" is the one selected";

  const auto withStamp = view->draftFor({0, text0 + 2});
  ASSERT_TRUE(withStamp);
  EXPECT_EQ(*withStamp, (BookmarkDraft{QStringLiteral("m1"), 1, 0, 0, 2, QStringLiteral("Me"), QStringLiteral("go")}))
      << "the label is left out";
  EXPECT_FALSE(view->draftFor({0, text0})) << "the label alone";

  const auto across = view->draftFor({text0 + 6, 12});
  ASSERT_TRUE(across);
  EXPECT_EQ(across->quote, QStringLiteral("now"));
  EXPECT_EQ(across->segmentID, 1);

  EXPECT_FALSE(view->draftFor({text0 + 2, 1})) << "a space alone";
  EXPECT_FALSE(view->draftFor({text0, 0}));
}

TEST_F(TranscriptTextViewTest, ASelectionStaysWithItsMeetingAndNeverMovesToTheNext) {
  inputs.segments = rows(2);
  redraw();
  const int word = positionOf(QStringLiteral("plan"));
  select(word, word + 4);
  inputs.searchMarks = marksOf(inputs.segments, QStringLiteral("we"));
  redraw();
  EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("plan")) << "redrawn, same meeting";

  QList<Segment> other = rows(2, QStringLiteral("an unrelated line"));
  for (Segment& line : other) line.meetingID = QStringLiteral("m2");
  inputs.segments = other;
  redraw();
  EXPECT_FALSE(view->textCursor().hasSelection());
}

TEST_F(TranscriptTextViewTest, TheBookmarkMenuFilesIntoTheLastOrAChosenFolder) {
  inputs.segments = rows(2);
  redraw();
  const int word = positionOf(QStringLiteral("plan"));
  select(word, word + 4);
  std::unique_ptr<QMenu> menu(view->menuAt(pointAt(0)));
  ASSERT_EQ(titles(menu.get()), (QStringList{QStringLiteral("Copy"), QStringLiteral("-"), QStringLiteral("Bookmark"),
                                             QStringLiteral("Bookmark to")}));
  const QMenu* unfiledOnly = action(menu.get(), QStringLiteral("Bookmark to"))->menu();
  EXPECT_EQ(titles(unfiledOnly), QStringList{QStringLiteral("Unfiled")});
  QGuiApplication::clipboard()->clear();
  action(menu.get(), QStringLiteral("Copy"))->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("plan"));

  folders = {{4, QStringLiteral("Ideas"), std::nullopt}, {5, QStringLiteral("R&D"), 4}};
  lastFolder = 4;
  menu.reset(view->bookmarkMenu({word, 4}));
  const QMenu* folderMenu = action(menu.get(), QStringLiteral("Bookmark to"))->menu();
  EXPECT_EQ(titles(folderMenu),
            (QStringList{QStringLiteral("Unfiled"), QStringLiteral("-"), QStringLiteral("Ideas"), QStringLiteral("R&D")}));
  action(menu.get(), QStringLiteral("Bookmark"))->trigger();
  action(folderMenu, QStringLiteral("R&D"))->trigger();
  action(folderMenu, QStringLiteral("Unfiled"))->trigger();
  ASSERT_EQ(added.size(), 3U);
  EXPECT_EQ(added[0].second, 4);
  EXPECT_EQ(added[1].second, 5);
  EXPECT_EQ(added[2].second, std::nullopt);
  EXPECT_EQ(added[0].first.quote, QStringLiteral("plan"));
}

TEST_F(TranscriptTextViewTest, TheSpeakerMenuRenamesRecoloursAndResets) {
  inputs.segments = {segment(1, 0, QStringLiteral("Me"), QStringLiteral("hi"))};
  redraw();
  std::unique_ptr<QMenu> menu(view->menuAt(pointAt(positionOf(QStringLiteral("Me")) + 1)));
  ASSERT_EQ(titles(menu.get()), (QStringList{QStringLiteral("Rename\u2026"), QStringLiteral("Change color"),
                                             QStringLiteral("-"), QStringLiteral("Reset color")}));
  const QMenu* colours = action(menu.get(), QStringLiteral("Change color"))->menu();
  EXPECT_EQ(titles(colours).size(), 10);
  action(colours, QStringLiteral("Teal"))->trigger();
  action(menu.get(), QStringLiteral("Rename\u2026"))->trigger();
  action(menu.get(), QStringLiteral("Reset color"))->trigger();
  EXPECT_EQ(recolors, QStringList{QStringLiteral("Me=#14B8A6")});
  EXPECT_EQ(taps, QStringList{QStringLiteral("Me")});
  EXPECT_EQ(resets, QStringList{QStringLiteral("Me")});

  // A selection wins over the name under the pointer.
  select(positionOf(QStringLiteral("hi")), positionOf(QStringLiteral("hi")) + 2);
  menu.reset(view->menuAt(pointAt(positionOf(QStringLiteral("Me")) + 1)));
  EXPECT_TRUE(titles(menu.get()).contains(QStringLiteral("Bookmark")));
}

TEST_F(TranscriptTextViewTest, CtrlDBookmarksTheSelectionIntoTheLastFolder) {
  inputs.segments = rows(1);
  redraw();
  lastFolder = 9;
  QTest::keyClick(view.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(added.empty()) << "nothing selected";
  const int word = positionOf(QStringLiteral("plan"));
  select(word, word + 4);
  QTest::keyClick(view.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(view.get(), Qt::Key_D, Qt::AltModifier);
  EXPECT_TRUE(added.empty());
  QTest::keyClick(view.get(), Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(added.size(), 1U);
  EXPECT_EQ(added[0].second, 9);
  EXPECT_EQ(added[0].first.quote, QStringLiteral("plan"));
}

// The menu the keyboard opened, closed again when the test is done with it.
std::unique_ptr<QMenu> openedMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu != nullptr) menu->setAttribute(Qt::WA_DeleteOnClose, false);
  return std::unique_ptr<QMenu>(menu);
}

TEST_F(TranscriptTextViewTest, AScreenReaderReadsTheRowsAndSelectsThroughTheTextInterface) {
  inputs.segments = {segment(1, 62000, QStringLiteral("Ann"), QStringLiteral("we plan")),
                     segment(2, 65000, QString(), QStringLiteral("next step"))};
  redraw();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Transcript"));
  // A text with a caret, read-only, as a screen reader walks it; not a label.
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_TRUE(accessible->state().readOnly);
  EXPECT_FALSE(accessible->state().invisible);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("[1:02]  Ann: we plan\n[1:05]  next step"));
  int start = 0;
  int end = 0;
  EXPECT_EQ(text->textAtOffset(positionOf(QStringLiteral("next")), QAccessible::LineBoundary, &start, &end).trimmed(),
            QStringLiteral("[1:05]  next step"));

  text->setCursorPosition(positionOf(QStringLiteral("plan")));
  EXPECT_EQ(view->textCursor().position(), positionOf(QStringLiteral("plan")));
  EXPECT_EQ(text->cursorPosition(), positionOf(QStringLiteral("plan")));
  const int word = positionOf(QStringLiteral("step"));
  QTest::keyClick(view.get(), Qt::Key_Right);
  EXPECT_EQ(text->cursorPosition(), positionOf(QStringLiteral("plan")) + 1) << "the caret moved by the keyboard";
  text->setSelection(0, word, word + 4);
  EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("step"));
  int selectedFrom = 0;
  int selectedTo = 0;
  text->selection(0, &selectedFrom, &selectedTo);
  EXPECT_EQ(std::pair(selectedFrom, selectedTo), std::pair(word, word + 4));
  lastFolder = 3;
  QTest::keyClick(view.get(), Qt::Key_F10, Qt::ShiftModifier);
  const std::unique_ptr<QMenu> menu = openedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(titles(menu.get()).contains(QStringLiteral("Bookmark"))) << titles(menu.get()).join(QLatin1Char(',')).toStdString();
  // Chosen as a screen reader chooses it: the item's press action. The menu closes as it does for a click.
  QAccessibleInterface* menuAccess = QAccessible::queryAccessibleInterface(menu.get());
  ASSERT_NE(menuAccess, nullptr);
  for (int i = 0; i < menuAccess->childCount(); ++i) {
    QAccessibleInterface* item = menuAccess->child(i);
    if (item->text(QAccessible::Name) == QStringLiteral("Bookmark")) item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  }
  ASSERT_EQ(added.size(), 1U);
  EXPECT_EQ(added[0].first, (BookmarkDraft{QStringLiteral("m1"), 2, 65000, 5, 9, QString(), QStringLiteral("step")}));
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(added[0].second, 3);
}

// Listening on the accessibility bus, a screen reader makes Qt read a view while it is still being made, as
// the label Qt makes of any read-only text browser; the caret text's reading replaces it.
TEST(CaretText, ReplacesAReadingQtMadeBefore) {
  QTextBrowser browser;
  browser.setPlainText(QStringLiteral("first line\nsecond line"));
  ASSERT_NE(QAccessible::queryAccessibleInterface(&browser)->role(), QAccessible::EditableText);
  readAsCaretText(browser);
  QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&browser);
  EXPECT_EQ(reading->role(), QAccessible::EditableText);
  ASSERT_NE(reading->textInterface(), nullptr);
  EXPECT_EQ(reading->textInterface()->text(0, 10), QStringLiteral("first line"));
}

// What a mouse user does at a row, done with the keyboard alone: a selection bookmarked through the menu
// key's menu, a time stamp followed with Return on the caret, a speaker's menu and rename at the caret.
TEST_F(TranscriptTextViewTest, TheKeyboardAloneSelectsBookmarksSeeksAndOpensTheSpeakerMenu) {
  inputs.segments = {segment(1, 62000, QStringLiteral("Ann"), QStringLiteral("we plan")),
                     segment(2, 65000, QStringLiteral("Bo"), QStringLiteral("next step"))};
  redraw();
  QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(view.get(), Qt::Key_F10, Qt::ShiftModifier);
  std::unique_ptr<QMenu> menu = openedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(titles(menu.get()).contains(QStringLiteral("Bookmark"))) << titles(menu.get()).join(QLatin1Char(',')).toStdString();
  action(menu.get(), QStringLiteral("Bookmark"))->trigger();
  menu.reset();
  ASSERT_EQ(added.size(), 1U);
  EXPECT_EQ(added[0].first.quote, QStringLiteral("we plan")) << "the row's time stamp and name are left out";

  QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(view.get(), Qt::Key_Return);
  EXPECT_EQ(seeks, std::vector<int64_t>{62000});
  const int name = positionOf(QStringLiteral("Ann"));
  while (view->textCursor().position() < name) QTest::keyClick(view.get(), Qt::Key_Right);
  ASSERT_EQ(view->textCursor().position(), name);
  // The Menu key, as the window system delivers it: to the focused widget, at its caret, which stands on
  // the name.
  const QPoint caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, caret, view->mapToGlobal(caret));
  QCoreApplication::sendEvent(view.get(), &menuKey);
  menu = openedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(titles(menu.get()).contains(QStringLiteral("Rename\u2026"))) << titles(menu.get()).join(QLatin1Char(',')).toStdString();
  action(menu.get(), QStringLiteral("Rename\u2026"))->trigger();
  EXPECT_EQ(taps, QStringList{QStringLiteral("Ann")});
  QTest::keyClick(view.get(), Qt::Key_Return);
  EXPECT_EQ(taps, (QStringList{QStringLiteral("Ann"), QStringLiteral("Ann")}));
  EXPECT_EQ(seeks.size(), 1U);
}

// However many links its rows hold, the transcript is one stop on Tab's way, both ways, and the caret keys
// work inside it.
TEST_F(TranscriptTextViewTest, TabEntersTheTranscriptAndTheNextTabLeavesIt) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  // Tab's order is the order the controls join the window.
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  view->setParent(&window);
  // The fixture keeps the view; the window goes first.
  const auto release = qScopeGuard([&] { view->setParent(nullptr); });
  auto* after = new QPushButton(QStringLiteral("After"), &window);
  column->addWidget(before);
  column->addWidget(view.get());
  column->addWidget(after);
  inputs.segments = rows(40);
  window.show();
  redraw();
  before->setFocus(Qt::OtherFocusReason);

  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(window.focusWidget(), view.get());
  QTest::keyClick(view.get(), Qt::Key_Down);
  EXPECT_GT(view->textCursor().position(), 0) << "the caret keys move inside";
  QTest::keyClick(view.get(), Qt::Key_Tab);
  EXPECT_EQ(window.focusWidget(), after) << "the next Tab leaves the text";
  QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(window.focusWidget(), view.get());
  QTest::keyClick(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(window.focusWidget(), before) << "and Shift+Tab leaves it the other way";
}

}  // namespace
}  // namespace minutari::app
