#pragma once

#include "app/settings/LocalModelList.h"
#include "app/settings/LocalServerFields.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace minutari::app {

class CloudFields;
class SettingsModel;

// Where summaries come from: nowhere, a local model (rows to download and choose), a cloud provider
// (model and key), or a model server already running here. A choice is saved at once; typed text on
// Return or with the next save.
class SummaryPage : public QWidget {
  Q_OBJECT

 public:
  explicit SummaryPage(SettingsModel& settings, QWidget* parent = nullptr);

  QAbstractButton* backendButton(SummaryBackend backend) const;
  QWidget* offNote() const { return offNote_; }
  QWidget* localModels() const { return local_; }
  ModelRow* localRow(QwenVariantChoice variant) const { return rows_->row(variant); }
  CloudFields* anthropicFields() const { return anthropic_; }
  CloudFields* openaiFields() const { return openai_; }
  QWidget* serverFields() const { return server_; }
  QLineEdit* serverAddress() const { return server_->address(); }
  QPushButton* detectButton() const { return server_->detectButton(); }
  QLabel* serverHint() const { return server_->stateLine(); }
  QComboBox* serverModels() const { return server_->models(); }

 private:
  QWidget* makeBackendPicker();
  QWidget* makeLocalModels();
  void showValues();

  SettingsModel& settings_;
  QButtonGroup* backends_ = nullptr;
  QWidget* offNote_ = nullptr;
  LocalModelList* rows_ = nullptr;
  QWidget* local_ = nullptr;
  CloudFields* anthropic_ = nullptr;
  CloudFields* openai_ = nullptr;
  LocalServerFields* server_ = nullptr;
};

}  // namespace minutari::app
