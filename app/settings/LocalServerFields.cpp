#include "app/settings/LocalServerFields.h"

#include "app/settings/SettingsBindings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

struct StateWords {
  QString text;
  Tone tone = Tone::secondary;
};

// `reachable` is empty until a probe answered.
StateWords stateWords(LocalServerFields::Form form, std::optional<bool> reachable, qsizetype models) {
  if (form == LocalServerFields::Form::onboarding) {
    if (!reachable) return {QStringLiteral("Uses models already loaded in LM Studio or Ollama \u2014 nothing to download.")};
    return {QStringLiteral("No LM Studio / Ollama server found \u2014 start one, then press Detect."), Tone::orange};
  }
  if (!reachable) return {QStringLiteral("Press Detect to find a running LM Studio (port 1234) or Ollama (port 11434).")};
  if (*reachable) return {QStringLiteral("Connected \u00b7 %1 model(s) available").arg(models)};
  return {QStringLiteral("No server found. Start LM Studio (Developer \u2192 Start Server) or Ollama, then press Detect.")};
}

}  // namespace

LocalServerFields::LocalServerFields(SettingsModel& settings, Form form, QWidget* parent)
    : QWidget(parent), settings_(settings), form_(form),
      address_(valueField(settings, &SettingsValues::localServerURL, this, [this] { settings_.probeLocalServer(); })),
      detect_(new QPushButton(QStringLiteral("Detect"), this)), probing_(smallSpinner(this)), mark_(new QLabel(this)),
      state_(captionLabel({}, this, Tone::secondary, false)), modelRow_(new QWidget(this)), models_(new QComboBox(this)) {
  ignoreWheelUnlessFocused(models_);
  auto* addressRow = new QHBoxLayout;
  addressRow->setSpacing(8);
  auto* addressLabel = new QLabel(QStringLiteral("Server URL"), this);
  addressLabel->setBuddy(address_);
  address_->setAccessibleName(addressLabel->text());
  addressRow->addWidget(addressLabel);
  addressRow->addWidget(address_, 1);
  addressRow->addWidget(probing_);
  addressRow->addWidget(detect_);
  auto* stateRow = new QHBoxLayout;
  stateRow->setSpacing(6);
  stateRow->addWidget(mark_, 0, Qt::AlignTop);
  stateRow->addWidget(state_, 1);
  auto* modelForm = new QFormLayout(modelRow_);
  modelForm->setContentsMargins(0, 0, 0, 0);
  modelForm->addRow(QStringLiteral("Model"), models_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addLayout(addressRow);
  column->addLayout(stateRow);
  column->addWidget(modelRow_);

  connect(detect_, &QPushButton::clicked, this, [this] { settings_.probeLocalServer(); });
  connect(models_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (name.isEmpty() || settings_.values().localServerModel == name) return;
    saveValue(settings_, &SettingsValues::localServerModel, name);
  });
  connect(&settings_, &SettingsModel::valuesChanged, this, [this] {
    showAddress();
    showServer();
  });
  connect(&settings_, &SettingsModel::localServerChanged, this, &LocalServerFields::showServer);
  showAddress();
  showServer();
}

void LocalServerFields::showAddress() { showText(address_, settings_.values().localServerURL); }

void LocalServerFields::showServer() {
  const bool probing = settings_.localServerProbing();
  detect_->setEnabled(!probing);
  probing_->setVisible(probing);
  const auto reachable = settings_.localServerReachable();
  const QStringList models = settings_.localServerModels();
  const bool connected = reachable.value_or(false);
  mark_->setVisible(form_ == Form::settings && reachable.has_value());
  mark_->setText(connected ? QStringLiteral("\u2714") : QStringLiteral("\u2716"));
  setTone(mark_, connected ? Tone::green : Tone::red);
  const StateWords words = stateWords(form_, reachable, models.size());
  state_->setText(words.text);
  setTone(state_, words.tone);
  // The first-run page has nothing to add once a server answered: its models are the next row.
  state_->setVisible(form_ == Form::settings || !connected);
  modelRow_->setVisible(connected && !models.isEmpty());
  const QSignalBlocker quiet(models_);
  models_->clear();
  models_->addItems(models);
  models_->setCurrentIndex(static_cast<int>(models.indexOf(settings_.values().localServerModel)));
}

}  // namespace minutari::app
