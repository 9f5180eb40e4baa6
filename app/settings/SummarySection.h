#pragma once

#include "app/settings/ModelChoices.h"

#include <QMap>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace minutari::app {

class CloudFields;
class ModelRow;
class SettingsModel;

// Where summaries are made: nowhere, a local language model (rows to download and choose), a cloud
// provider (model and key), or a model server already running here (address, detection, model).
class SummarySection : public QWidget {
  Q_OBJECT

 public:
  explicit SummarySection(SettingsModel& model, QWidget* parent = nullptr);

  QComboBox* backendPicker() const { return backend_; }
  QLabel* description() const { return description_; }
  ModelRow* localRow(QwenVariantChoice variant) const { return rows_.value(variant); }
  QWidget* localModels() const { return local_; }
  CloudFields* anthropicFields() const { return anthropic_; }
  CloudFields* openaiFields() const { return openai_; }
  QWidget* serverFields() const { return server_; }
  QLineEdit* serverAddress() const { return address_; }
  QPushButton* detectButton() const { return detect_; }
  QLabel* serverState() const { return serverState_; }
  QComboBox* serverModels() const { return serverModels_; }

 private:
  QWidget* makeLocalModels();
  QWidget* makeServerFields();
  void showValues();
  void showLocalModels();
  void showServer();

  SettingsModel& model_;
  QComboBox* backend_;
  QLabel* description_;
  // Filled while the local models' box is made, so declared before it.
  QMap<QwenVariantChoice, ModelRow*> rows_;
  QWidget* local_;
  CloudFields* anthropic_;
  CloudFields* openai_;
  QWidget* server_ = nullptr;
  QLineEdit* address_ = nullptr;
  QPushButton* detect_ = nullptr;
  QProgressBar* probing_ = nullptr;
  QLabel* serverMark_ = nullptr;
  QLabel* serverState_ = nullptr;
  QWidget* serverModelRow_ = nullptr;
  QComboBox* serverModels_ = nullptr;
};

}  // namespace minutari::app
