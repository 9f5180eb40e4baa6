#include "app/shell/RecordingActivityStrip.h"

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

RecordingActivityStrip::RecordingActivityStrip(RecordingController& recording, QWidget* parent)
    : QFrame(parent), recording_(recording) {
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
  auto* spinner = new QProgressBar(exportItem_);
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(16, 6);
  layout->addWidget(spinner);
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
  progress_ = new QProgressBar(transcribeItem_);
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setFixedSize(160, 6);
  layout->addWidget(progress_);
  timecode_ = PopoverStyle::label(Text::secondCaption, true, transcribeItem_);
  layout->addWidget(timecode_);
  preview_ = new ElidedLabel(Qt::ElideLeft, 1, transcribeItem_);
  PopoverStyle::apply(preview_, Text::secondCaption, true);
  QFont italic = preview_->font();
  italic.setItalic(true);
  preview_->setFont(italic);
  layout->addWidget(preview_, 1);
  row->addWidget(transcribeItem_, 1);
  row->addStretch();

  connect(&recording, &RecordingController::changed, this, [this] { coalesced_.schedule(); });
  refresh();
}

void RecordingActivityStrip::refresh() {
  const ControllerState state = stateOf(recording_);
  exportItem_->setVisible(state.exportStatus.has_value());
  exportText_->setText(state.exportStatus.value_or(QString()));

  const auto phase = ActivityTexts::phaseText(state);
  phaseItem_->setVisible(phase.has_value());
  phaseText_->setText(phase.value_or(QString()));
  if (const auto symbol = ActivityTexts::phaseSymbol(state.phase))
    phaseIcon_->setPixmap(PopoverStyle::symbol(symbol->name, symbol->colour));

  const auto transcribing = ActivityTexts::transcribeText(state);
  transcribeItem_->setVisible(transcribing.has_value());
  transcribeText_->setText(transcribing.value_or(QString()));
  progress_->setVisible(isRunningStage(state.transcribeStage));
  progress_->setValue(static_cast<int>(std::clamp(state.transcribeProgress, 0.0F, 1.0F) * 1000.0F));
  timecode_->setVisible(state.transcribeTimecode.has_value());
  timecode_->setText(state.transcribeTimecode.value_or(QString()));
  preview_->setVisible(state.transcribePreviewPhrase.has_value());
  preview_->setFullText(QStringLiteral("“") + state.transcribePreviewPhrase.value_or(QString()) + QStringLiteral("”"));

  hasContent_ = state.exportStatus || phase || transcribing;
}

}  // namespace minutari::app
