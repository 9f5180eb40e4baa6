#pragma once

#include "app/settings/SettingsValues.h"

#include <QWidget>

class QLineEdit;

namespace minutari::app {

class SettingsModel;

// A cloud provider's model name and API key; Return in either saves.
class CloudFields : public QWidget {
  Q_OBJECT

 public:
  CloudFields(SettingsModel& model, QString SettingsValues::*modelName, QString SettingsValues::*key,
              const QString& note, QWidget* parent = nullptr, const QString& keyLabel = QStringLiteral("API key"));

  QLineEdit* modelField() const { return model_; }
  QLineEdit* keyField() const { return key_; }

 private:
  void showValues();

  SettingsModel& settings_;
  QString SettingsValues::*modelName_;
  QString SettingsValues::*keyName_;
  QLineEdit* model_;
  QLineEdit* key_;
};

}  // namespace minutari::app
