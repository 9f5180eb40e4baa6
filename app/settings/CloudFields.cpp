#include "app/settings/CloudFields.h"

#include "app/settings/SettingsBindings.h"
#include "app/settings/SettingsWidgets.h"

#include <QFormLayout>
#include <QLabel>

namespace minutari::app {

CloudFields::CloudFields(SettingsModel& model, QString SettingsValues::*modelName, QString SettingsValues::*key,
                         const QString& note, QWidget* parent, const QString& keyLabel)
    : QWidget(parent), settings_(model), modelName_(modelName), keyName_(key),
      model_(valueField(model, modelName, this)), key_(valueField(model, key, this)) {
  key_->setEchoMode(QLineEdit::Password);
  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(QStringLiteral("Model"), model_);
  form->addRow(keyLabel, key_);
  form->addRow(captionLabel(note, this));
  connect(&model, &SettingsModel::valuesChanged, this, &CloudFields::showValues);
  showValues();
}

void CloudFields::showValues() {
  showText(model_, settings_.values().*modelName_);
  showText(key_, settings_.values().*keyName_);
}

}  // namespace minutari::app
