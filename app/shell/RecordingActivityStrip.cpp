#include "app/shell/RecordingActivityStrip.h"

#include "app/library/TransferStatus.h"
#include "app/recording/RecordingController.h"
#include "app/shell/ActivityTexts.h"
#include "app/shell/PopoverWidgets.h"
#include "app/shell/ShellColours.h"

#include <QHBoxLayout>

namespace minutari::app {

using PopoverStyle::Text;

namespace {

QWidget* item(QWidget* parent, QHBoxLayout** layout) {
  auto* widget = new QWidget(parent);
  *layout = new QHBoxLayout(widget);
  (*layout)->setContentsMargins(0, 0, 0, 0);
  (*layout)->setSpacing(6);
  return widget;
}

}  // namespace

RecordingActivityStrip::RecordingActivityStrip(RecordingController& recording, TransferStatus& transfers, QWidget* parent)
    : QFrame(parent), recording_(recording), transfers_(transfers) {
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(PopoverStyle::divider(this));
  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, 6, 16, 6);
  row->setSpacing(14);
  column->addLayout(row);

  QHBoxLayout* layout = nullptr;
  exportItem_ = item(this, &layout);
  layout->addWidget(PopoverStyle::spinner(exportItem_));
  exportText_ = PopoverStyle::label(Text::caption, false, exportItem_);
  layout->addWidget(exportText_);
  row->addWidget(exportItem_);

  phaseItem_ = item(this, &layout);
  phaseIcon_ = new QLabel(phaseItem_);
  layout->addWidget(phaseIcon_);
  phaseText_ = PopoverStyle::label(Text::caption, false, phaseItem_);
  layout->addWidget(phaseText_);
  row->addWidget(phaseItem_);

  transcribeItem_ = item(this, &layout);
  auto* bubble = new QLabel(transcribeItem_);
  bubble->setPixmap(PopoverStyle::symbol(QStringLiteral("text.bubble"), ShellColours::accent()));
  layout->addWidget(bubble);
  transcribeText_ = PopoverStyle::label(Text::caption, false, transcribeItem_);
  layout->addWidget(transcribeText_);
  progress_ = PopoverStyle::progressBar(transcribeItem_, 6);
  progress_->setFixedWidth(160);
  layout->addWidget(progress_);
  timecode_ = PopoverStyle::label(Text::secondCaption, true, transcribeItem_);
  layout->addWidget(timecode_);
  preview_ = previewLabel(1, transcribeItem_);
  layout->addWidget(preview_, 1);
  row->addWidget(transcribeItem_, 1);
  row->addStretch();

  connect(&recording, &RecordingController::changed, this, [this] { coalesced_.schedule(); });
  connect(&transfers, &TransferStatus::exportStatusChanged, this, [this] { coalesced_.schedule(); });
  refresh();
}

void RecordingActivityStrip::refresh() {
  const ControllerState state = stateOf(recording_);
  const std::optional<QString> exportStatus = transfers_.exportStatus();
  exportItem_->setVisible(exportStatus.has_value());
  exportText_->setText(exportStatus.value_or(QString()));

  const auto phase = ActivityTexts::phaseText(state);
  phaseItem_->setVisible(phase.has_value());
  phaseText_->setText(phase.value_or(QString()));
  if (const auto symbol = ActivityTexts::phaseSymbol(state.phase))
    phaseIcon_->setPixmap(PopoverStyle::symbol(symbol->name, symbol->colour));

  const auto transcribing = ActivityTexts::transcribeText(state);
  transcribeItem_->setVisible(transcribing.has_value());
  transcribeText_->setText(transcribing.value_or(QString()));
  progress_->setVisible(isRunningStage(state.transcribeStage));
  PopoverStyle::setFraction(progress_, state.transcribeProgress);
  timecode_->setVisible(state.transcribeTimecode.has_value());
  timecode_->setText(state.transcribeTimecode.value_or(QString()));
  showPreview(preview_, state.transcribePreviewPhrase);

  hasContent_ = exportStatus || phase || transcribing;
  // With nothing to tell the strip takes no height in the window.
  setMaximumHeight(hasContent_ ? QWIDGETSIZE_MAX : 0);
}

}  // namespace minutari::app
