#include "app/settings/DiarizationSection.h"

#include "app/settings/SettingsBindings.h"
#include "app/settings/SettingsWidgets.h"
#include "app/support/DesktopWording.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace minutari::app {

namespace {

QString descriptionOf(DiarizationModelChoice model) {
  static const std::array<const char*, 3> descriptions{
      "Most consistent per speaker \u2014 best when one voice keeps getting split into several. Heaviest on CPU; "
      "can leave long meetings churning after Whisper finishes.",
      "Good middle ground: far lighter than ResNet293, noticeably steadier than CAM++.",
      "Fastest diarization. Can over-split a single voice into multiple speakers on long calls."};
  return QString::fromUtf8(descriptions.at(codeOf(model)));
}

}  // namespace

DiarizationSection::DiarizationSection(SettingsModel& model, QWidget* parent)
    : QWidget(parent), settings_(model),
      backend_(choicePicker<DiarizationBackend>(model, &SettingsValues::diarizationBackend, this)),
      description_(captionLabel({}, this, Tone::secondary, false)), local_(new QWidget(this)),
      model_(choicePicker<DiarizationModelChoice>(model, &SettingsValues::diarizationModel, local_)),
      modelDescription_(captionLabel({}, local_)),
      missingKey_(symbolLine(QStringLiteral("\u26a0"), Tone::orange,
                             captionLabel(QStringLiteral("Needs an OpenAI API key \u2014 set it under Transcription or Summary."),
                                          this, Tone::secondary, false),
                             this)) {
  auto* localLayout = new QVBoxLayout(local_);
  localLayout->setContentsMargins(0, 0, 0, 0);
  addLabelled(localLayout, QStringLiteral("Speaker model"), model_);
  localLayout->addWidget(modelDescription_);
  localLayout->addWidget(captionLabel(QStringLiteral("Switching downloads the new model on the next transcription."),
                                      local_, Tone::tertiary));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  addLabelled(layout, QStringLiteral("Separate speakers with"), backend_);
  layout->addWidget(description_);
  layout->addWidget(local_);
  layout->addWidget(missingKey_);

  connect(&settings_, &SettingsModel::valuesChanged, this, &DiarizationSection::showValues);
  showValues();
}

void DiarizationSection::showValues() {
  const SettingsValues& values = settings_.values();
  const bool cloud = values.diarizationBackend == DiarizationBackend::openai;
  showChoice(backend_, values.diarizationBackend);
  showChoice(model_, values.diarizationModel);
  description_->setText(desktopWording(
      cloud ? QStringLiteral("A GPT model groups the transcribed remote utterances by speaker. OpenAI has no dedicated "
                             "diarization API, so this works from text and is less precise than local. Uses the "
                             "OpenAI chat model configured under Summary.")
            : QStringLiteral("Runs on this Mac (pyannote + speaker embeddings) \u2014 fast and offline. Only the remote "
                             "side is split into speakers; your microphone is always \u201cMe\u201d.")));
  local_->setVisible(!cloud);
  modelDescription_->setText(descriptionOf(values.diarizationModel));
  missingKey_->setVisible(cloud && values.openaiKey.isEmpty());
}

}  // namespace minutari::app
