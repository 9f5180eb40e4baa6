#include "app/onboarding/SummaryPage.h"

#include "app/onboarding/OnboardingPageParts.h"
#include "app/settings/CloudFields.h"
#include "app/settings/ModelFacts.h"
#include "app/settings/ModelRow.h"
#include "app/settings/SettingsBindings.h"
#include "app/support/ChoiceButton.h"
#include "app/support/DesktopWording.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

constexpr qreal caption2 = 0.8;

QLabel* captionText(const QString& text, QWidget* parent, qreal scale = 0.85) { return pageText(text, parent, scale); }

CloudFields* cloudFields(SettingsModel& settings, QString SettingsValues::*model, QString SettingsValues::*key,
                         const QString& keyLabel, QWidget* parent) {
  auto* fields = new CloudFields(settings, model, key,
                                 desktopWording(QStringLiteral("Stored in your Keychain. Press Enter to save.")), parent,
                                 keyLabel);
  return fields;
}

}  // namespace

SummaryPage::SummaryPage(SettingsModel& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
  auto* column = pageColumn(this);
  column->addWidget(pageTitle(QStringLiteral("Summaries"), this));
  column->addWidget(pageText(QStringLiteral("Optional. After each meeting Minutari can produce a structured summary "
                                            "\u2014 an overview, the topics discussed, and decisions \u2014 plus action "
                                            "points you can send to your task lists. You can change this any time."),
                             this));
  column->addWidget(makeBackendPicker());
  offNote_ = captionText(QStringLiteral("No summaries will be generated. Transcripts still work as usual."), this);
  column->addWidget(offNote_);
  column->addWidget(makeLocalModels());
  anthropic_ = cloudFields(settings_, &SettingsValues::anthropicModel, &SettingsValues::anthropicKey,
                           QStringLiteral("Anthropic API key"), this);
  column->addWidget(anthropic_);
  openai_ = cloudFields(settings_, &SettingsValues::openaiModel, &SettingsValues::openaiKey,
                        QStringLiteral("OpenAI API key"), this);
  column->addWidget(openai_);
  column->addWidget(makeServerFields());
  column->addStretch(1);

  connect(&settings_, &SettingsModel::valuesChanged, this, &SummaryPage::showValues);
  connect(&settings_, &SettingsModel::qwenDownloadsChanged, this, &SummaryPage::showLocalModels);
  connect(&settings_, &SettingsModel::localServerChanged, this, &SummaryPage::showServer);
  showValues();
}

QWidget* SummaryPage::makeBackendPicker() {
  auto* picker = new QWidget(this);
  picker->setAccessibleName(QStringLiteral("Summarise with"));
  auto* row = new QHBoxLayout(picker);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new QLabel(QStringLiteral("Summarise with"), picker));
  row->addSpacing(10);
  backends_ = new QButtonGroup(picker);
  for (SummaryBackend backend : allChoices<SummaryBackend>()) {
    auto* segment = new ChoiceButton(titleOf(backend), picker);
    backends_->addButton(segment, codeOf(backend));
    row->addWidget(segment);
  }
  row->addStretch(1);
  connect(backends_, &QButtonGroup::idClicked, this, [this](int code) {
    const auto chosen = choiceFromCode<SummaryBackend>(static_cast<uint8_t>(code));
    if (chosen && *chosen != settings_.values().backend) saveValue(settings_, &SettingsValues::backend, *chosen);
  });
  return picker;
}

QWidget* SummaryPage::makeLocalModels() {
  local_ = new QWidget(this);
  auto* column = new QVBoxLayout(local_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(captionText(QStringLiteral("Pick a model. Larger ones give cleaner summaries and tighter action "
                                               "points; smaller ones are faster and use less disk."),
                                local_));
  auto* list = new QWidget(local_);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (LocalModelFamily family : {LocalModelFamily::qwen, LocalModelFamily::gemma}) {
    auto* heading = captionText(titleOf(family), list);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setContentsMargins(0, 6, 0, 0);
    rows->addWidget(heading);
    for (QwenVariantChoice variant : qwenCases(family)) {
      auto* row = new ModelRow(list, ModelRow::Form::onboarding);
      rows_.insert(variant, row);
      rows->addWidget(row);
      rows->addWidget(divider(list));
      connect(row, &ModelRow::chosen, this, [this, variant] { saveValue(settings_, &SettingsValues::qwenModel, variant); });
      connect(row, &ModelRow::downloadRequested, this, [this, variant] { settings_.downloadQwenVariant(variant); });
    }
  }
  auto* scroll = scrollingList(list, 200, local_);
  onEachShow(scroll, [this] { settings_.refreshAllQwenStatuses(); });
  column->addWidget(scroll);
  return local_;
}

QWidget* SummaryPage::makeServerFields() {
  server_ = new QWidget(this);
  address_ = valueField(settings_, &SettingsValues::localServerURL, server_, [this] { settings_.probeLocalServer(); });
  detect_ = new QPushButton(QStringLiteral("Detect"), server_);
  serverHint_ = captionText({}, server_, caption2);
  serverModels_ = new QComboBox(server_);
  serverModelRow_ = new QWidget(server_);
  auto* modelForm = new QFormLayout(serverModelRow_);
  modelForm->setContentsMargins(0, 0, 0, 0);
  modelForm->addRow(QStringLiteral("Model"), serverModels_);

  auto* addressRow = new QHBoxLayout;
  addressRow->setSpacing(8);
  addressRow->addWidget(new QLabel(QStringLiteral("Server URL"), server_));
  addressRow->addWidget(address_, 1);
  addressRow->addWidget(detect_);
  auto* column = new QVBoxLayout(server_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addLayout(addressRow);
  column->addWidget(serverHint_);
  column->addWidget(serverModelRow_);

  connect(detect_, &QPushButton::clicked, this, [this] { settings_.probeLocalServer(); });
  connect(serverModels_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (name.isEmpty() || settings_.values().localServerModel == name) return;
    saveValue(settings_, &SettingsValues::localServerModel, name);
  });
  return server_;
}

QAbstractButton* SummaryPage::backendButton(SummaryBackend backend) const { return backends_->button(codeOf(backend)); }

void SummaryPage::showValues() {
  const SummaryBackend backend = settings_.values().backend;
  backends_->button(codeOf(backend))->setChecked(true);
  offNote_->setVisible(backend == SummaryBackend::disabled);
  local_->setVisible(backend == SummaryBackend::local);
  anthropic_->setVisible(backend == SummaryBackend::anthropic);
  openai_->setVisible(backend == SummaryBackend::openai);
  server_->setVisible(backend == SummaryBackend::localServer);
  showText(address_, settings_.values().localServerURL);
  showLocalModels();
  showServer();
}

void SummaryPage::showLocalModels() {
  for (auto [variant, row] : rows_.asKeyValueRange()) row->showContent(rowContent(settings_, variant));
}

void SummaryPage::showServer() {
  detect_->setEnabled(!settings_.localServerProbing());
  const auto reachable = settings_.localServerReachable();
  serverHint_->setVisible(!reachable.value_or(false));
  if (!reachable) {
    serverHint_->setText(QStringLiteral("Uses models already loaded in LM Studio or Ollama \u2014 nothing to download."));
    setTone(serverHint_, Tone::secondary);
  } else {
    serverHint_->setText(QStringLiteral("No LM Studio / Ollama server found \u2014 start one, then press Detect."));
    setTone(serverHint_, Tone::orange);
  }
  serverModelRow_->setVisible(reachable.value_or(false));
  const QStringList models = settings_.localServerModels();
  const QSignalBlocker quiet(serverModels_);
  serverModels_->clear();
  serverModels_->addItems(models);
  serverModels_->setCurrentIndex(static_cast<int>(models.indexOf(settings_.values().localServerModel)));
}

}  // namespace minutari::app
