#include "app/settings/TranscriptionTab.h"

#include "app/settings/CloudAudioQuestion.h"
#include "app/settings/CloudFields.h"
#include "app/settings/ModelFacts.h"
#include "app/settings/ModelRow.h"
#include "app/settings/SettingsBindings.h"
#include "app/settings/SettingsWidgets.h"
#include "app/support/DesktopWording.h"

#include <QLabel>
#include <QVBoxLayout>

namespace minutari::app {

TranscriptionTab::TranscriptionTab(SettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      backend_(choicePicker<TranscriptionBackend>(
          model, &SettingsValues::transcriptionBackend, this, {},
          [this](TranscriptionBackend chosen, std::function<void()> save) {
            if (chosen != TranscriptionBackend::openai) return save();
            cloudQuestion_ = askBeforeSendingAudio(this, titleOf(chosen), std::move(save));
          })),
      description_(captionLabel({}, this, Tone::secondary, false)), local_(new QWidget(this)),
      openai_(new CloudFields(model, &SettingsValues::openaiTranscribeModel, &SettingsValues::openaiKey,
                              desktopWording(QStringLiteral(
                                  "Audio is uploaded to OpenAI in ~10-minute chunks (within the 25 MB limit). The key "
                                  "is shared with the OpenAI Summary backend and stored in macOS Keychain. Press "
                                  "Enter to save.")),
                              this)) {
  auto* rows = new QVBoxLayout(local_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  for (WhisperVariantChoice variant : allChoices<WhisperVariantChoice>()) {
    auto* row = new ModelRow(local_);
    rows_.insert(variant, row);
    rows->addWidget(row);
    connect(row, &ModelRow::chosen, this, [this, variant] {
      saveValue(model_, &SettingsValues::whisperModel, variant);
    });
    connect(row, &ModelRow::downloadRequested, this, [this, variant] { model_.downloadWhisperVariant(variant); });
  }

  auto* tab = new QVBoxLayout(this);
  auto* section = addSection(tab, QStringLiteral("Transcription"));
  addLabelled(section, QStringLiteral("Transcribe with"), backend_);
  section->addWidget(description_);
  section->addWidget(local_);
  section->addWidget(openai_);
  tab->addStretch(1);

  connect(&model_, &SettingsModel::valuesChanged, this, &TranscriptionTab::showValues);
  connect(&model_, &SettingsModel::whisperDownloadsChanged, this, &TranscriptionTab::showWhisperRows);
  showValues();
}

void TranscriptionTab::showValues() {
  const TranscriptionBackend backend = model_.values().transcriptionBackend;
  showChoice(backend_, backend);
  const bool cloud = backend == TranscriptionBackend::openai;
  description_->setText(desktopWording(
      cloud ? QStringLiteral("Sends audio to OpenAI's transcription API. Requires an API key with "
                             "audio.transcriptions access and an internet connection.")
            : QStringLiteral("Whisper runs on this Mac with Metal \u2014 fully offline. Pick the active model below; "
                             "others can be downloaded ahead of time so switching is instant.")));
  local_->setVisible(!cloud);
  openai_->setVisible(cloud);
  showWhisperRows();
}

void TranscriptionTab::showWhisperRows() {
  for (auto [variant, row] : rows_.asKeyValueRange()) {
    row->showContent(rowContent(model_, variant));
  }
}

}  // namespace minutari::app
