#pragma once

#include "app/settings/ModelChoices.h"

#include <QMap>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace minutari::app {

class CloudFields;
class ModelRow;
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
  ModelRow* localRow(QwenVariantChoice variant) const { return rows_.value(variant); }
  CloudFields* anthropicFields() const { return anthropic_; }
  CloudFields* openaiFields() const { return openai_; }
  QWidget* serverFields() const { return server_; }
  QLineEdit* serverAddress() const { return address_; }
  QPushButton* detectButton() const { return detect_; }
  QLabel* serverHint() const { return serverHint_; }
  QComboBox* serverModels() const { return serverModels_; }

 private:
  QWidget* makeBackendPicker();
  QWidget* makeLocalModels();
  QWidget* makeServerFields();
  void showValues();
  void showLocalModels();
  void showServer();

  SettingsModel& settings_;
  QButtonGroup* backends_ = nullptr;
  QWidget* offNote_ = nullptr;
  QMap<QwenVariantChoice, ModelRow*> rows_;
  QWidget* local_ = nullptr;
  CloudFields* anthropic_ = nullptr;
  CloudFields* openai_ = nullptr;
  QWidget* server_ = nullptr;
  QLineEdit* address_ = nullptr;
  QPushButton* detect_ = nullptr;
  QLabel* serverHint_ = nullptr;
  QWidget* serverModelRow_ = nullptr;
  QComboBox* serverModels_ = nullptr;
};

}  // namespace minutari::app
