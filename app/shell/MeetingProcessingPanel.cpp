#include "app/shell/MeetingProcessingPanel.h"

#include "app/recording/RecordingController.h"
#include "app/shell/ActivityTexts.h"
#include "app/shell/PopoverWidgets.h"
#include "app/shell/ShellColours.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace minutari::app {

using PopoverStyle::Text;

MeetingProcessingPanel::MeetingProcessingPanel(RecordingController& recording, QString meetingID, QWidget* parent)
    : QFrame(parent), recording_(recording), meetingID_(std::move(meetingID)) {
  setObjectName(QStringLiteral("processingPanel"));
  setStyleSheet(QStringLiteral("#processingPanel { background: %1; border-radius: 8px; }")
                    .arg(ShellColours::withOpacity(ShellColours::accent(), 0.08).name(QColor::HexArgb)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  iconLabel_ = new QLabel(this);
  header->addWidget(iconLabel_);
  title_ = PopoverStyle::label(Text::caption, false, this);
  QFont medium = title_->font();
  medium.setWeight(QFont::Medium);
  title_->setFont(medium);
  header->addWidget(title_);
  header->addStretch();
  percent_ = PopoverStyle::label(Text::caption, true, this);
  header->addWidget(percent_);
  column->addLayout(header);
  progress_ = PopoverStyle::progressBar(this, 6);
  column->addWidget(progress_);
  timecode_ = PopoverStyle::label(Text::secondCaption, true, this);
  column->addWidget(timecode_);
  preview_ = previewLabel(2, this);
  column->addWidget(preview_);
  connect(&recording, &RecordingController::changed, this, [this] { coalesced_.schedule(); });
  refresh();
}

void MeetingProcessingPanel::refresh() {
  const bool processing = recording_.isProcessing(meetingID_);
  setVisible(processing);
  if (!processing) return;
  const ControllerState state = stateOf(recording_);
  const auto panel = ActivityTexts::processingPanel(state, meetingID_);
  icon_ = panel.icon;
  iconLabel_->setPixmap(PopoverStyle::symbol(panel.icon, ShellColours::accent(), 16));
  title_->setText(panel.title);
  percent_->setVisible(panel.percentText.has_value());
  percent_->setText(panel.percentText.value_or(QString()));
  // Without a fraction the bar runs without end.
  progress_->setRange(0, panel.fraction ? 1000 : 0);
  PopoverStyle::setFraction(progress_, panel.fraction.value_or(0.0F));
  timecode_->setVisible(state.transcribeTimecode.has_value());
  timecode_->setText(state.transcribeTimecode.value_or(QString()));
  showPreview(preview_, state.transcribePreviewPhrase);
}

}  // namespace minutari::app
