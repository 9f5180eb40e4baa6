#pragma once

#include "app/settings/ModelChoices.h"

#include <QMap>
#include <QWidget>

class QComboBox;
class QLabel;

namespace minutari::app {

class CloudFields;
class ModelRow;
class SettingsModel;

// Where speech recognition runs: the Whisper variants to download and choose, or OpenAI's model and key.
class TranscriptionTab : public QWidget {
  Q_OBJECT

 public:
  explicit TranscriptionTab(SettingsModel& model, QWidget* parent = nullptr);

  QComboBox* backendPicker() const { return backend_; }
  QLabel* description() const { return description_; }
  ModelRow* whisperRow(WhisperVariantChoice variant) const { return rows_.value(variant); }
  QWidget* whisperRows() const { return local_; }
  CloudFields* openaiFields() const { return openai_; }

 private:
  void showValues();
  void showWhisperRows();

  SettingsModel& model_;
  QComboBox* backend_;
  QLabel* description_;
  QWidget* local_;
  QMap<WhisperVariantChoice, ModelRow*> rows_;
  CloudFields* openai_;
};

}  // namespace minutari::app
