#include "app/detail/NamesFromVideoSection.h"

#include "app/detail/PanelStyle.h"
#include "app/detail/SpeakerColor.h"
#include "app/library/LibraryModel.h"
#include "app/platform/symbols/Symbols.h"
#include "app/support/MenuButton.h"
#include "app/support/MenuText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <set>

namespace minutari::app {

QStringList placeholderLabels(const QList<Segment>& segments) {
  std::set<QString> labels;
  for (const Segment& segment : segments) {
    if (segment.speaker.startsWith(QStringLiteral("Speaker "))) labels.insert(segment.speaker);
  }
  return {labels.begin(), labels.end()};
}

NamesFromVideoSection::NamesFromVideoSection(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  QFrame* divider = dividerLine();
  divider->setContentsMargins(0, 1, 0, 1);
  stack->addWidget(divider);
  QHBoxLayout* header = panelHeader(QStringLiteral("sparkles.tv"), secondaryColor(*this), TextStyle::caption2,
                                    QStringLiteral("Assign from names on screen"), *this);
  stack->addLayout(header);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(8);
  stack->addLayout(rows_);
  model.connectChanges(
      this, [this] { coalesced_.schedule(); }, &SelectedMeeting::segmentsChanged,
      &SelectedMeeting::videoParticipantsChanged, &LibraryCatalog::speakerColorsChanged,
      &MeetingList::selectedMeetingIDChanged);
  coalesced_.schedule();
}

void NamesFromVideoSection::refresh() {
  clearLayout(rows_);
  const QStringList labels = placeholderLabels(model_.selected().segments());
  const auto meetingID = model_.list().selectedMeetingID();
  const bool shown = meetingID && !labels.isEmpty() && !model_.selected().videoParticipants().isEmpty();
  setVisible(shown);
  if (!shown) return;
  for (const QString& label : labels) rows_->addWidget(makeRow(*meetingID, label));
}

QWidget* NamesFromVideoSection::makeRow(const QString& meetingID, const QString& label) {
  auto* row = new QWidget;
  row->setObjectName(label);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  line->addWidget(
      plainLabel(label, TextStyle::callout, QFont::Normal, shownSpeakerColor(label, model_.catalog().speakerColors())));
  line->addStretch(1);
  auto* assign = new QToolButton;
  assign->setText(QStringLiteral("Assign\u2026"));
  assign->setIcon(symbols::icon(QStringLiteral("chevron.down.circle"), palette().color(QPalette::ButtonText)));
  assign->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  assign->setAutoRaise(true);
  assign->setFont(styledFont(*assign, TextStyle::caption));
  auto* menu = new QMenu(assign);
  for (const QString& name : model_.selected().videoParticipants()) {
    connect(menu->addAction(shownAsWritten(name)), &QAction::triggered, this,
            [this, meetingID, label, name] { model_.renameSpeaker(meetingID, label, name); });
  }
  openMenuOnClick(*assign, menu);
  line->addWidget(assign);
  return row;
}

}  // namespace minutari::app
