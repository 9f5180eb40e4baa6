#pragma once

#include "app/settings/ModelChoices.h"

#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;

namespace minutari::app {

class CloudFields;
class ModelRow;
class SettingsModel;

// Where speech recognition runs: the Whisper variants to download and choose, or OpenAI's model and key.
// Choosing OpenAI is saved only once the user agreed that recordings leave the computer.
class TranscriptionTab : public QWidget {
  Q_OBJECT

 public:
  explicit TranscriptionTab(SettingsModel& model, QWidget* parent = nullptr);

  QComboBox* backendPicker() const { return backend_; }
  QLabel* description() const { return description_; }
  ModelRow* whisperRow(WhisperVariantChoice variant) const { return rows_.value(variant); }
  QWidget* whisperRows() const { return local_; }
  CloudFields* openaiFields() const { return openai_; }
  // The question asked before a cloud service is saved, while it is open.
  QMessageBox* cloudQuestion() const { return cloudQuestion_; }

 private:
  void showValues();
  void showWhisperRows();

  SettingsModel& model_;
  QComboBox* backend_;
  QLabel* description_;
  QWidget* local_;
  QMap<WhisperVariantChoice, ModelRow*> rows_;
  CloudFields* openai_;
  QPointer<QMessageBox> cloudQuestion_;
};

}  // namespace minutari::app
