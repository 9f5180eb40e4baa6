#include "app/settings/SummarySection.h"

#include "app/settings/CloudFields.h"
#include "app/settings/SettingsBindings.h"
#include "app/settings/SettingsWidgets.h"
#include "app/support/DesktopWording.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace minutari::app {

namespace {

QString descriptionOf(SummaryBackend backend) {
  static const std::array<const char*, 5> descriptions{
      "Summaries are not generated. You can re-enable any time.",
      "Runs on this Mac. Pick a Qwen or Gemma model below; it downloads on first use.",
      "Sends transcript to Anthropic. Requires API key with messages access.",
      "Sends transcript to OpenAI. Requires API key with chat.completions access.",
      "Uses a model already loaded in LM Studio or Ollama on this Mac \u2014 nothing to download."};
  return desktopWording(QString::fromUtf8(descriptions.at(codeOf(backend))));
}

const QString cloudNote = desktopWording(QStringLiteral("Stored in macOS Keychain. Press Enter to save."));

}  // namespace

SummarySection::SummarySection(SettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      backend_(choicePicker<SummaryBackend>(model, &SettingsValues::backend, this,
                                            [this](SummaryBackend chosen) {
                                              if (chosen == SummaryBackend::localServer) model_.probeLocalServer();
                                            })),
      description_(captionLabel({}, this, Tone::secondary, false)),
      local_(makeLocalModels()),
      anthropic_(new CloudFields(model, &SettingsValues::anthropicModel, &SettingsValues::anthropicKey, cloudNote, this)),
      openai_(new CloudFields(model, &SettingsValues::openaiModel, &SettingsValues::openaiKey, cloudNote, this)),
      server_(new LocalServerFields(model, LocalServerFields::Form::settings, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  addLabelled(layout, QStringLiteral("Generate summaries with"), backend_);
  layout->addWidget(description_);
  layout->addWidget(local_);
  layout->addWidget(anthropic_);
  layout->addWidget(openai_);
  layout->addWidget(server_);

  connect(&model_, &SettingsModel::valuesChanged, this, &SummarySection::showValues);
  showValues();
}

QWidget* SummarySection::makeLocalModels() {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(captionLabel(desktopWording(QStringLiteral(
                                     "Local models run on this Mac with Metal. Pick the one that's currently "
                                     "active \u2014 others can be downloaded ahead of time.")),
                                 box));
  rows_ = new LocalModelList(model_, ModelRow::Form::settings, box);
  layout->addWidget(rows_);
  return box;
}

void SummarySection::showValues() {
  const SettingsValues& values = model_.values();
  showChoice(backend_, values.backend);
  description_->setText(descriptionOf(values.backend));
  local_->setVisible(values.backend == SummaryBackend::local);
  anthropic_->setVisible(values.backend == SummaryBackend::anthropic);
  openai_->setVisible(values.backend == SummaryBackend::openai);
  server_->setVisible(values.backend == SummaryBackend::localServer);
}

}  // namespace minutari::app
