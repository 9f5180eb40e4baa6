#include "app/shell/PopoverFooters.h"

#include "app/shell/ModelTexts.h"
#include "app/shell/ShellColours.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace minutari::app {

using PopoverStyle::Text;

namespace {

QVBoxLayout* column(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

ProcessingFooter::ProcessingFooter(QWidget* parent) : QWidget(parent) {
  auto* outer = column(this, 4);
  status_ = new QWidget(this);
  auto* layout = column(status_, 4);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(PopoverStyle::spinner(status_));
  text_ = new ElidedLabel(Qt::ElideRight, 1, status_);
  PopoverStyle::apply(text_, Text::caption);
  row->addWidget(text_, 1);
  timecode_ = PopoverStyle::label(Text::secondCaption, true, status_);
  row->addWidget(timecode_);
  layout->addLayout(row);
  progress_ = PopoverStyle::progressBar(status_);
  layout->addWidget(progress_);
  preview_ = previewLabel(2, status_);
  layout->addWidget(preview_);
  outer->addWidget(status_);
  // A failure after the transcription is told here too, so that it is seen without opening the meeting.
  failure_ = PopoverStyle::errorLabel(this);
  outer->addWidget(failure_);
}

void ProcessingFooter::apply(const ControllerState& state) {
  setVisible(state.detailedStatusText.has_value() || state.followUpFailure.has_value());
  status_->setVisible(state.detailedStatusText.has_value());
  failure_->setVisible(state.followUpFailure.has_value());
  failure_->setText(state.followUpFailure.value_or(QString()));
  text_->setFullText(state.detailedStatusText.value_or(QString()));
  timecode_->setVisible(state.transcribeTimecode.has_value());
  timecode_->setText(state.transcribeTimecode.value_or(QString()));
  PopoverStyle::setFraction(progress_, PopoverTexts::processingProgress(state));
  showPreview(preview_, state.transcribePreviewPhrase);
}

ModelFooter::ModelFooter(QWidget* parent) : QWidget(parent) {
  auto* layout = column(this, 0);
  statusRow_ = new QWidget(this);
  auto* row = new QHBoxLayout(statusRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  statusIcon_ = new QLabel(statusRow_);
  row->addWidget(statusIcon_);
  auto* titleColumn = new QVBoxLayout;
  titleColumn->setSpacing(2);
  statusTitle_ = PopoverStyle::wrappedLabel(Text::secondCaption, true, statusRow_);
  titleColumn->addWidget(statusTitle_);
  statusProgress_ = PopoverStyle::progressBar(statusRow_);
  titleColumn->addWidget(statusProgress_);
  row->addLayout(titleColumn, 1);
  row->addSpacing(4);
  percentage_ = PopoverStyle::label(Text::secondCaption, true, statusRow_);
  row->addWidget(percentage_);
  retry_ = new QPushButton(QStringLiteral("Retry"), statusRow_);
  connect(retry_, &QPushButton::clicked, this, &ModelFooter::retryRequested);
  row->addWidget(retry_);
  layout->addWidget(statusRow_);

  readyBlock_ = new QWidget(this);
  auto* ready = column(readyBlock_, 6);
  auto* heading = PopoverStyle::label(Text::captionBold, true, readyBlock_);
  heading->setText(QStringLiteral("Models"));
  ready->addWidget(heading);
  transcription_ = new RoleLine(QStringLiteral("waveform"), QStringLiteral("Transcription"), readyBlock_);
  summary_ = new RoleLine(QStringLiteral("text.alignleft"), QStringLiteral("Summary"), readyBlock_);
  ready->addWidget(transcription_);
  ready->addWidget(summary_);
  layout->addWidget(readyBlock_);
}

void ModelFooter::apply(const ControllerState& state, const CoreSettings& settings) {
  const bool ready = state.modelDownloadStatus == ModelDownloadStatus::done;
  statusRow_->setVisible(!ready);
  readyBlock_->setVisible(ready);
  if (ready) {
    transcription_->setValue(ModelTexts::transcriptionModelText(settings));
    summary_->setValue(ModelTexts::summaryModelText(settings));
    return;
  }
  const auto row = ModelTexts::modelStatusRow(state, settings);
  statusIcon_->setPixmap(PopoverStyle::symbol(row.icon, row.colour, 13));
  statusTitle_->setText(row.title);
  statusProgress_->setVisible(row.showsProgress);
  PopoverStyle::setFraction(statusProgress_, state.modelDownloadProgress);
  percentage_->setVisible(!row.percentage.isEmpty());
  percentage_->setText(row.percentage);
  retry_->setVisible(row.offersRetry);
}

StorageBlock::StorageBlock(QWidget* parent) : QWidget(parent) {
  auto* layout = column(this, 6);
  auto* heading = PopoverStyle::label(Text::captionBold, true, this);
  heading->setText(QStringLiteral("Storage"));
  layout->addWidget(heading);
  audio_ = new RoleLine(QStringLiteral("waveform"), QStringLiteral("Audio"), this);
  video_ = new RoleLine(QStringLiteral("film"), QStringLiteral("Video"), this);
  database_ = new RoleLine(QStringLiteral("cylinder.split.1x2"), QStringLiteral("Database"), this);
  calls_ = new RoleLine(QStringLiteral("phone"), QStringLiteral("Calls"), this);
  for (RoleLine* line : {audio_, video_, database_, calls_}) layout->addWidget(line);
}

void StorageBlock::apply(const DiskUsage& usage) {
  audio_->setValue(PopoverTexts::formatBytes(usage.audioBytes));
  video_->setValue(PopoverTexts::formatBytes(usage.videoBytes));
  database_->setValue(PopoverTexts::formatBytes(usage.dbBytes));
  calls_->setValue(QString::number(usage.callCount));
}

}  // namespace minutari::app
