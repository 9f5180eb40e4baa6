#include "app/detail/SpeakerSuggestionsPanel.h"

#include "app/detail/BusySpinner.h"
#include "app/detail/FollowUpFailureLine.h"
#include "app/detail/NamesFromVideoSection.h"
#include "app/detail/PanelStyle.h"
#include "app/detail/SpeakerColor.h"
#include "app/detail/SummaryPanel.h"
#include "app/library/LibraryCatalog.h"
#include "app/library/MeetingList.h"
#include "app/library/MeetingSearch.h"
#include "app/library/SelectedMeeting.h"
#include "app/platform/symbols/Symbols.h"
#include "app/shell/RegenerateButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace minutari::app {

namespace {

constexpr int evidenceLines = 2;

}  // namespace

bool isReadOffScreen(const SpeakerSuggestion& suggestion) {
  return suggestion.evidence == QStringLiteral("Detected on the meeting screen");
}

SpeakerSuggestionsPanel::SpeakerSuggestionsPanel(const MeetingList& list, const MeetingSearch& search,
                                                 SelectedMeeting& selected, const LibraryCatalog& catalog,
                                                 MeetingLookup meeting, RecordingController& recording,
                                                 NamesFromVideoSection* namesFromVideo, QWidget* parent)
    : QWidget(parent),
      list_(list),
      selected_(selected),
      catalog_(catalog),
      meeting_(std::move(meeting)),
      namesSection_(namesFromVideo) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new TintedBox(8);
  outer->addWidget(box);

  QHBoxLayout* header = panelHeader(QStringLiteral("person.crop.circle.badge.questionmark"), accentColor(*this),
                                    TextStyle::caption, QStringLiteral("Detected speaker names"), *this);
  namesFromVideo_ = new QPushButton;
  namesFromVideo_->setFont(styledFont(*namesFromVideo_, TextStyle::caption));
  namesFromVideo_->setToolTip(QStringLiteral("Read participant names off the recorded meeting window"));
  // While names are being read the button's own label gives way to a spinner and "Reading screen…".
  auto* busy = new QHBoxLayout(namesFromVideo_);
  busy->setContentsMargins(8, 0, 8, 0);
  busy->setSpacing(4);
  auto* spinner = new BusySpinner;
  spinner->setObjectName(QStringLiteral("spinner"));
  busy->addWidget(spinner);
  QLabel* reading = plainLabel(QStringLiteral("Reading screen\u2026"), TextStyle::caption);
  reading->setObjectName(QStringLiteral("reading"));
  busy->addWidget(reading);
  connect(namesFromVideo_, &QPushButton::clicked, this, &SpeakerSuggestionsPanel::readNamesFromVideo);
  header->addWidget(namesFromVideo_);
  applyAll_ = new QPushButton(QStringLiteral("Apply all"));
  applyAll_->setFont(styledFont(*applyAll_, TextStyle::caption));
  connect(applyAll_, &QPushButton::clicked, &selected, &SelectedMeeting::acceptAllSpeakerSuggestions);
  header->addWidget(applyAll_);
  box->stack()->addLayout(header);

  hint_ = plainLabel(QStringLiteral("No name suggestions yet. If the meeting window was recorded, \u201CNames from "
                                    "video\u201D reads them off the screen."),
                     TextStyle::caption2, QFont::Normal, tertiaryColor(*this));
  hint_->setWordWrap(true);
  box->stack()->addWidget(hint_);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(8);
  box->stack()->addLayout(rows_);
  box->stack()->addWidget(namesSection_);
  // The names are asked for with the summary, so they are asked again with it.
  namingFailure_ = new FollowUpFailureLine(new RegenerateButton(
      recording, QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"),
      [this, &recording] { summarizeSelectedMeeting(list_, selected_, recording); }));
  box->stack()->addWidget(namingFailure_);
  auto* readAgain = new QPushButton(QStringLiteral("Retry"));
  readAgain->setFont(styledFont(*readAgain, TextStyle::caption));
  connect(readAgain, &QPushButton::clicked, this, &SpeakerSuggestionsPanel::readNamesFromVideo);
  videoNamesFailure_ = new FollowUpFailureLine(readAgain);
  box->stack()->addWidget(videoNamesFailure_);

  coalesced_.follow(list, {&MeetingList::selectedMeetingIDChanged, &MeetingList::meetingsChanged});
  coalesced_.follow(search, {&MeetingSearch::searchGroupsChanged});
  coalesced_.follow(selected, {&SelectedMeeting::speakerSuggestionsChanged, &SelectedMeeting::videoNamesBusyChanged,
                               &SelectedMeeting::suggestionFailuresChanged});
  coalesced_.follow(catalog, {&LibraryCatalog::speakerColorsChanged});
  coalesced_.schedule();
}

void SpeakerSuggestionsPanel::readNamesFromVideo() {
  const auto meetingID = list_.selectedMeetingID();
  if (const auto meeting = meetingID ? meeting_(*meetingID) : std::nullopt) {
    selected_.recognizeNamesFromVideo(*meeting);
  }
}

void SpeakerSuggestionsPanel::refresh() {
  const auto meetingID = list_.selectedMeetingID();
  const auto meeting = meetingID ? meeting_(*meetingID) : std::nullopt;
  const QList<SpeakerSuggestion>& suggestions = selected_.speakerSuggestions();
  const bool hasVideo = meeting && !meeting->windowPath.isEmpty();
  const SuggestionFailures& failures = selected_.suggestionFailures();
  namingFailure_->setFailure(failures.speakerNaming);
  videoNamesFailure_->setFailure(hasVideo ? failures.videoNames : QString());
  setVisible(meeting && (hasVideo || !suggestions.isEmpty() || !failures.speakerNaming.isEmpty()));

  const bool busy = selected_.videoNamesBusy();
  namesFromVideo_->setVisible(hasVideo);
  namesFromVideo_->setEnabled(!busy);
  namesFromVideo_->setText(busy ? QString() : QStringLiteral("Names from video"));
  namesFromVideo_->setIcon(busy ? QIcon()
                                : symbols::icon(QStringLiteral("person.crop.rectangle.stack"),
                                                palette().color(QPalette::ButtonText)));
  for (auto* part : namesFromVideo_->findChildren<QWidget*>()) part->setVisible(busy);
  if (busy) namesFromVideo_->setMinimumWidth(namesFromVideo_->layout()->sizeHint().width());
  else namesFromVideo_->setMinimumWidth(0);
  applyAll_->setVisible(suggestions.size() >= 2);
  hint_->setVisible(suggestions.isEmpty());

  clearLayout(rows_);
  for (const SpeakerSuggestion& suggestion : suggestions) rows_->addWidget(makeRow(suggestion));
}

QWidget* SpeakerSuggestionsPanel::makeRow(const SpeakerSuggestion& suggestion) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("suggestion-%1").arg(suggestion.id));
  auto* stack = new QVBoxLayout(row);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(3);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  line->addWidget(plainLabel(suggestion.oldLabel, TextStyle::callout, QFont::Bold,
                             shownSpeakerColor(suggestion.oldLabel, catalog_.speakerColors())));
  line->addWidget(symbolLabel(QStringLiteral("arrow.right"), secondaryColor(*this), TextStyle::caption2));
  line->addWidget(plainLabel(suggestion.suggestedName, TextStyle::callout, QFont::Bold));
  const bool offScreen = isReadOffScreen(suggestion);
  if (offScreen) {
    QLabel* seal = symbolLabel(QStringLiteral("checkmark.seal.fill"), systemGreen(), TextStyle::caption2);
    seal->setObjectName(QStringLiteral("screenBadge"));
    seal->setToolTip(QStringLiteral("Read off the meeting screen"));
    line->addWidget(seal);
  }
  line->addStretch(1);
  line->addWidget(suggestionApplyButton(QStringLiteral("Apply"),
                                        [this, suggestion] { selected_.acceptSpeakerSuggestion(suggestion); }));
  line->addWidget(
      suggestionDismissButton(*this, [this, suggestion] { selected_.dismissSpeakerSuggestion(suggestion); }));
  stack->addLayout(line);

  if (offScreen) {
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(symbolLabel(QStringLiteral("sparkles.tv"), tertiaryColor(*this), TextStyle::caption2));
    QLabel* read = plainLabel(QStringLiteral("Read off the meeting screen"), TextStyle::caption2, QFont::Normal,
                              tertiaryColor(*this));
    read->setObjectName(QStringLiteral("readOffScreen"));
    second->addWidget(read);
    second->addStretch(1);
    stack->addLayout(second);
  } else if (!suggestion.evidence.isEmpty()) {
    auto* evidence = new ClampedLabel(evidenceLines);
    evidence->setObjectName(QStringLiteral("evidence"));
    evidence->setFont(styledFont(*evidence, TextStyle::caption2));
    evidence->setTextColor(tertiaryColor(*this));
    evidence->setFullText(QStringLiteral("\u201C") + suggestion.evidence + QStringLiteral("\u201D"));
    stack->addWidget(evidence);
  }
  return row;
}

}  // namespace minutari::app
