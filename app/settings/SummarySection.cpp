#include "app/settings/SummarySection.h"

#include "app/settings/CloudFields.h"
#include "app/settings/ModelFacts.h"
#include "app/settings/ModelRow.h"
#include "app/settings/SettingsBindings.h"
#include "app/settings/SettingsWidgets.h"
#include "app/support/DesktopWording.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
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
      openai_(new CloudFields(model, &SettingsValues::openaiModel, &SettingsValues::openaiKey, cloudNote, this)) {
  makeServerFields();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  addLabelled(layout, QStringLiteral("Generate summaries with"), backend_);
  layout->addWidget(description_);
  layout->addWidget(local_);
  layout->addWidget(anthropic_);
  layout->addWidget(openai_);
  layout->addWidget(server_);

  connect(&model_, &SettingsModel::valuesChanged, this, &SummarySection::showValues);
  connect(&model_, &SettingsModel::qwenDownloadsChanged, this, &SummarySection::showLocalModels);
  connect(&model_, &SettingsModel::localServerChanged, this, &SummarySection::showServer);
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
  for (LocalModelFamily family : {LocalModelFamily::qwen, LocalModelFamily::gemma}) {
    auto* header = captionLabel(titleOf(family), box, Tone::secondary, false);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(header);
    for (QwenVariantChoice variant : qwenCases(family)) {
      auto* row = new ModelRow(box);
      rows_.insert(variant, row);
      layout->addWidget(row);
      connect(row, &ModelRow::chosen, this, [this, variant] {
        saveValue(model_, &SettingsValues::qwenModel, variant);
      });
      connect(row, &ModelRow::downloadRequested, this, [this, variant] { model_.downloadQwenVariant(variant); });
    }
  }
  return box;
}

QWidget* SummarySection::makeServerFields() {
  server_ = new QWidget(this);
  address_ = valueField(model_, &SettingsValues::localServerURL, server_, [this] { model_.probeLocalServer(); });
  detect_ = new QPushButton(QStringLiteral("Detect"), server_);
  probing_ = new QProgressBar(server_);
  probing_->setRange(0, 0);
  probing_->setTextVisible(false);
  probing_->setFixedSize(40, 8);
  serverMark_ = new QLabel(server_);
  serverState_ = captionLabel({}, server_, Tone::secondary, false);
  serverModels_ = new QComboBox(server_);
  ignoreWheelUnlessFocused(serverModels_);
  serverModelRow_ = new QWidget(server_);

  auto* layout = new QVBoxLayout(server_);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* addressRow = new QHBoxLayout;
  addressRow->setSpacing(8);
  auto* addressLabel = new QLabel(QStringLiteral("Server URL"), server_);
  addressLabel->setBuddy(address_);
  address_->setAccessibleName(addressLabel->text());
  addressRow->addWidget(addressLabel);
  addressRow->addWidget(address_, 1);
  addressRow->addWidget(probing_);
  addressRow->addWidget(detect_);
  layout->addLayout(addressRow);
  auto* stateRow = new QHBoxLayout;
  stateRow->setSpacing(6);
  stateRow->addWidget(serverMark_, 0, Qt::AlignTop);
  stateRow->addWidget(serverState_, 1);
  layout->addLayout(stateRow);
  auto* modelForm = new QFormLayout(serverModelRow_);
  modelForm->setContentsMargins(0, 0, 0, 0);
  modelForm->addRow(QStringLiteral("Model"), serverModels_);
  layout->addWidget(serverModelRow_);

  connect(detect_, &QPushButton::clicked, this, [this] { model_.probeLocalServer(); });
  connect(serverModels_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (name.isEmpty() || model_.values().localServerModel == name) return;
    saveValue(model_, &SettingsValues::localServerModel, name);
  });
  return server_;
}

void SummarySection::showValues() {
  const SettingsValues& values = model_.values();
  showChoice(backend_, values.backend);
  description_->setText(descriptionOf(values.backend));
  local_->setVisible(values.backend == SummaryBackend::local);
  anthropic_->setVisible(values.backend == SummaryBackend::anthropic);
  openai_->setVisible(values.backend == SummaryBackend::openai);
  server_->setVisible(values.backend == SummaryBackend::localServer);
  showText(address_, values.localServerURL);
  showLocalModels();
  showServer();
}

void SummarySection::showLocalModels() {
  for (auto [variant, row] : rows_.asKeyValueRange()) {
    row->showContent(rowContent(model_, variant));
  }
}

void SummarySection::showServer() {
  const bool probing = model_.localServerProbing();
  detect_->setEnabled(!probing);
  probing_->setVisible(probing);
  const auto reachable = model_.localServerReachable();
  const QStringList models = model_.localServerModels();
  serverMark_->setVisible(reachable.has_value());
  serverMark_->setText(reachable.value_or(false) ? QStringLiteral("\u2714") : QStringLiteral("\u2716"));
  setTone(serverMark_, reachable.value_or(false) ? Tone::green : Tone::red);
  if (!reachable) {
    serverState_->setText(QStringLiteral("Press Detect to find a running LM Studio (port 1234) or Ollama (port 11434)."));
  } else if (*reachable) {
    serverState_->setText(QStringLiteral("Connected \u00b7 %1 model(s) available").arg(models.size()));
  } else {
    serverState_->setText(QStringLiteral(
        "No server found. Start LM Studio (Developer \u2192 Start Server) or Ollama, then press Detect."));
  }
  serverModelRow_->setVisible(reachable.value_or(false) && !models.isEmpty());
  const QSignalBlocker quiet(serverModels_);
  serverModels_->clear();
  serverModels_->addItems(models);
  serverModels_->setCurrentIndex(static_cast<int>(models.indexOf(model_.values().localServerModel)));
}

}  // namespace minutari::app
