#include "app/onboarding/SummaryPage.h"

#include "app/onboarding/OnboardingPageParts.h"
#include "app/settings/CloudFields.h"
#include "app/settings/SettingsBindings.h"
#include "app/support/ChoiceButton.h"
#include "app/support/DesktopWording.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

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
  // The models' list takes whatever height the page has left.
  column->addWidget(makeLocalModels(), 1);
  anthropic_ = cloudFields(settings_, &SettingsValues::anthropicModel, &SettingsValues::anthropicKey,
                           QStringLiteral("Anthropic API key"), this);
  column->addWidget(anthropic_);
  openai_ = cloudFields(settings_, &SettingsValues::openaiModel, &SettingsValues::openaiKey,
                        QStringLiteral("OpenAI API key"), this);
  column->addWidget(openai_);
  server_ = new LocalServerFields(settings_, LocalServerFields::Form::onboarding, this);
  column->addWidget(server_);
  column->addStretch();

  connect(&settings_, &SettingsModel::valuesChanged, this, &SummaryPage::showValues);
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
  rows_ = new LocalModelList(settings_, ModelRow::Form::onboarding, local_);
  auto* scroll = scrollingList(rows_, local_);
  onEachShow(scroll, [this] { settings_.refreshAllQwenStatuses(); });
  column->addWidget(scroll, 1);
  return local_;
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
}

}  // namespace minutari::app
