#pragma once

#include "app/settings/LocalModelList.h"
#include "app/settings/LocalServerFields.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace minutari::app {

class CloudFields;
class SettingsModel;

// Where summaries are made: nowhere, a local language model (rows to download and choose), a cloud
// provider (model and key), or a model server already running here (address, detection, model).
class SummarySection : public QWidget {
  Q_OBJECT

 public:
  explicit SummarySection(SettingsModel& model, QWidget* parent = nullptr);

  QComboBox* backendPicker() const { return backend_; }
  QLabel* description() const { return description_; }
  ModelRow* localRow(QwenVariantChoice variant) const { return rows_->row(variant); }
  QWidget* localModels() const { return local_; }
  CloudFields* anthropicFields() const { return anthropic_; }
  CloudFields* openaiFields() const { return openai_; }
  QWidget* serverFields() const { return server_; }
  QLineEdit* serverAddress() const { return server_->address(); }
  QPushButton* detectButton() const { return server_->detectButton(); }
  QLabel* serverState() const { return server_->stateLine(); }
  QComboBox* serverModels() const { return server_->models(); }

 private:
  QWidget* makeLocalModels();
  void showValues();

  SettingsModel& model_;
  QComboBox* backend_;
  QLabel* description_;
  // Made with the local models' box, so declared before it.
  LocalModelList* rows_ = nullptr;
  QWidget* local_;
  CloudFields* anthropic_;
  CloudFields* openai_;
  LocalServerFields* server_;
};

}  // namespace minutari::app
