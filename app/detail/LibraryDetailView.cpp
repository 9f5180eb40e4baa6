#include "app/detail/LibraryDetailView.h"

#include "app/detail/DetailStyle.h"
#include "app/player/MeetingAudioPlayerView.h"
#include "app/detail/MeetingHeader.h"
#include "app/player/MeetingVideoBlock.h"
#include "app/player/PlayerTimeline.h"
#include "app/detail/SearchNavigator.h"
#include "app/detail/SpeakerColor.h"
#include "app/detail/TitleRow.h"
#include "app/detail/TranscriptPanel.h"
#include "app/library/LibraryModel.h"
#include "app/platform/symbols/Symbols.h"
#include "app/shell/MeetingProcessingPanel.h"
#include "app/shell/ShellColours.h"
#include "app/shell/UnwritableLibrary.h"
#include "app/support/FocusInView.h"
#include "app/support/ReadingOrder.h"
#include "app/support/UserDefaults.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

constexpr int paneMinimumWidth = 380;
constexpr int placeholderIcon = 40;
constexpr int navigatorTop = 8;

size_t slotIndex(DetailPanelSlot slot) { return static_cast<size_t>(slot); }

}  // namespace

LibraryDetailView::LibraryDetailView(LibraryModel& model, RecordingController& recording, QWidget* parent)
    : LibraryDetailView(model, recording, Services{}, parent) {}

LibraryDetailView::LibraryDetailView(LibraryModel& model, RecordingController& recording, Services services,
                                     QWidget* parent)
    : QWidget(parent), model_(model), recording_(recording), audio_(std::move(services.output)) {
  setMinimumWidth(paneMinimumWidth);
  pages_ = new QStackedLayout(this);
  pages_->addWidget(makePlaceholder());
  pages_->addWidget(makeDetail(services.defaults != nullptr ? *services.defaults : UserDefaults::standard()));
  connect(transcript_, &TranscriptPanel::speakerRenameRequested, this, &LibraryDetailView::speakerRenameRequested);
  nextMatch_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
  previousMatch_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), this);
  // Anywhere in the window: after typing a query the focus is still in the search field.
  for (QShortcut* shortcut : {nextMatch_, previousMatch_}) shortcut->setContext(Qt::WindowShortcut);
  connect(nextMatch_, &QShortcut::activated, this, [this] { SearchNavigator::stepMatch(model_.search(), 1); });
  connect(previousMatch_, &QShortcut::activated, this, [this] { SearchNavigator::stepMatch(model_.search(), -1); });
  followModelAndPlayer();
  refresh();
}

LibraryDetailView::~LibraryDetailView() = default;

QWidget* LibraryDetailView::makePlaceholder() {
  placeholder_ = new QWidget(this);
  placeholder_->setMinimumWidth(paneMinimumWidth);
  auto* column = new QVBoxLayout(placeholder_);
  column->addStretch();
  auto* icon = new QLabel(placeholder_);
  icon->setPixmap(symbols::icon(QStringLiteral("doc.text.magnifyingglass"), ShellColours::secondary())
                      .pixmap(placeholderIcon, placeholderIcon));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  QLabel* title = DetailStyle::secondaryLabel(QStringLiteral("Select a meeting"), placeholder_);
  title->setFont(DetailStyle::titleFont(title->font()));
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addStretch();
  return placeholder_;
}

QWidget* LibraryDetailView::makeDetail(UserDefaults& defaults) {
  detail_ = new QWidget(this);
  auto* page = new QVBoxLayout(detail_);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  scroll_ = new QScrollArea(detail_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes to the controls inside, and the area scrolls to each; the area itself is nothing to work.
  scroll_->setFocusPolicy(Qt::NoFocus);
  keepFocusInView(*scroll_);
  auto* content = new QWidget(scroll_);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(14);
  video_ = new MeetingVideoBlock(audio_, defaults, content);
  header_ = new MeetingHeader(model_, content);
  holdBackWhileUnwritable(recording_, header_->titleRow()->editButton(), QStringLiteral("Edit title"));
  divider_ = new QFrame(content);
  divider_->setFrameShape(QFrame::HLine);
  divider_->setFrameShadow(QFrame::Sunken);
  transcript_ = new TranscriptPanel(model_, recording_, audio_, content);
  for (QWidget* part : std::initializer_list<QWidget*>{video_, header_, divider_, transcript_}) column_->addWidget(part);
  column_->addStretch();
  scroll_->setWidget(content);
  page->addWidget(scroll_, 1);

  auto* bar = new QWidget(detail_);
  auto* barLayout = new QVBoxLayout(bar);
  barLayout->setContentsMargins(12, 0, 12, 10);
  playerBar_ = new MeetingAudioPlayerView(audio_, bar);
  playerBar_->setSpeakerColor(
      [this](const QString& label) { return shownSpeakerColor(label, model_.catalog().speakerColors()); });
  connect(&model_.catalog(), &LibraryCatalog::speakerColorsChanged, playerBar_, &MeetingAudioPlayerView::recolour);
  barLayout->addWidget(playerBar_);
  page->addWidget(bar);

  navigator_ = new SearchNavigator(model_.search(), detail_);
  return detail_;
}

void LibraryDetailView::followModelAndPlayer() {
  model_.connectChanges(
      this, [this] { coalesced_.schedule(); }, &MeetingList::selectedMeetingIDChanged, &MeetingList::meetingsChanged,
      &MeetingSearch::searchGroupsChanged, &MeetingList::filterChanged, &MeetingSearch::searchQueryChanged,
      &MeetingSearch::markedQueryChanged, &SelectedMeeting::segmentsChanged,
      &SelectedMeeting::isLoadingSegmentsChanged, &SelectedMeeting::selectedMeetingBookmarksChanged,
      &LibraryCatalog::speakerColorsChanged, &MeetingSearch::transcriptMatchCountChanged,
      &MeetingSearch::transcriptMatchIndexChanged, &MeetingSearch::pendingScrollSegmentIDChanged,
      &SelectedMeeting::pendingSeekMsChanged);
  for (auto signal : {&MeetingAudioPlayer::positionSecsChanged, &MeetingAudioPlayer::isPlayingChanged,
                      &MeetingAudioPlayer::durationSecsChanged}) {
    connect(&audio_, signal, this, [this] { coalesced_.schedule(); });
  }
}

bool LibraryDetailView::showsPlaceholder() const { return pages_->currentWidget() == placeholder_; }

void LibraryDetailView::refresh() {
  const std::optional<QString>& selected = model_.list().selectedMeetingID();
  const std::optional<Meeting> meeting =
      selected && !model_.searchFoundNothing() ? model_.meeting(*selected) : std::nullopt;
  if (!meeting) {
    // The player keeps the last meeting; it is loaded again only if another one comes on screen.
    pages_->setCurrentWidget(placeholder_);
    shownMeetingID_.reset();
    return;
  }
  pages_->setCurrentWidget(detail_);
  showMeeting(*meeting);
  applyPendingSeek();
  const bool navigating = SearchNavigator::isWanted(model_.search());
  navigator_->refresh();
  nextMatch_->setEnabled(navigating);
  previousMatch_->setEnabled(navigating);
  placeNavigator();
}

void LibraryDetailView::showMeeting(const Meeting& meeting) {
  if (shownMeetingID_ != meeting.id) {
    // The pop-out shows the loaded meeting's video; it closes before another meeting is loaded, also when
    // the placeholder showed in between.
    if (audio_.loadedMeetingID() != meeting.id) video_->closePopout();
    delete processing_;
    processing_ = new MeetingProcessingPanel(recording_, meeting.id, column_->parentWidget());
    column_->insertWidget(column_->indexOf(header_) + 1, processing_);
    chainTabOrder(tabStops());
  }
  shownMeetingID_ = meeting.id;
  // Also for the meeting on screen: a summary may have renamed its files.
  audio_.load(meeting);
  header_->setMeeting(withPlayedLength(meeting));
  transcript_->setMeeting(meeting);
  if (!model_.selected().segments().isSharedWith(barSegments_)) {
    barSegments_ = model_.selected().segments();
    playerBar_->setSegments(barSegments_);
  }
  transcript_->refresh();
}

// The stored start and end are whole seconds of the wall clock, taken before the first and after the last
// sample; once the player has the meeting's audio, the header gives its length, which the player shows too.
Meeting LibraryDetailView::withPlayedLength(Meeting meeting) const {
  if (audio_.loadedMeetingID() != meeting.id || !(audio_.durationSecs() > 0)) return meeting;
  if (auto played = wholeSeconds(audio_.durationSecs())) meeting.durationSecs = *played;
  return meeting;
}

// A seek asked for by an opened bookmark waits in the model until a meeting is on screen, also when the
// bookmark was opened while the placeholder showed; the player holds it until that meeting has loaded.
void LibraryDetailView::applyPendingSeek() {
  const std::optional<int64_t> seek = model_.selected().pendingSeekMs();
  const std::optional<QString>& selected = model_.list().selectedMeetingID();
  if (!seek || !selected) return;
  audio_.scheduleSeek(*seek, *selected);
  model_.selected().setPendingSeekMs(std::nullopt);
}

void LibraryDetailView::setPanel(DetailPanelSlot slot, QWidget* panel) {
  QWidget*& placed = panels_[slotIndex(slot)];
  delete placed;
  placed = panel;
  if (panel == nullptr) return;
  // The first thing after this slot in the column that is there: a later panel, the divider or the transcript.
  auto firstPresent = [](std::initializer_list<QWidget*> candidates) {
    for (QWidget* candidate : candidates) {
      if (candidate != nullptr) return candidate;
    }
    return static_cast<QWidget*>(nullptr);
  };
  QWidget* before = nullptr;
  switch (slot) {
    case DetailPanelSlot::Tags:
      before = firstPresent({panels_[slotIndex(DetailPanelSlot::CategorySuggestions)], divider_});
      break;
    case DetailPanelSlot::CategorySuggestions:
      before = divider_;
      break;
    case DetailPanelSlot::Summary:
      before = firstPresent({panels_[slotIndex(DetailPanelSlot::SpeakerSuggestions)], transcript_});
      break;
    case DetailPanelSlot::SpeakerSuggestions:
      before = transcript_;
      break;
  }
  column_->insertWidget(column_->indexOf(before), panel);
  // A panel set from outside is made after the column's other controls; its turn for Tab is its place.
  chainTabOrder(tabStops());
}

QList<QWidget*> LibraryDetailView::tabStops() { return controlsInReadingOrder(*navigator_) + controlsInReadingOrder(*this); }

void LibraryDetailView::placeNavigator() {
  navigator_->adjustSize();
  navigator_->move((detail_->width() - navigator_->width()) / 2, navigatorTop);
  navigator_->raise();
}

void LibraryDetailView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeNavigator();
}

}  // namespace minutari::app
