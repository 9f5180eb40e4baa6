#pragma once

#include "app/settings/ModelChoices.h"

#include <QMap>
#include <QWidget>

namespace minutari::app {

class ModelRow;
class SettingsModel;

// The transcription model: the four Whisper variants to download and choose from. The list shows what the
// core reports each time it comes into view.
class WhisperPage : public QWidget {
  Q_OBJECT

 public:
  explicit WhisperPage(SettingsModel& settings, QWidget* parent = nullptr);

  ModelRow* row(WhisperVariantChoice variant) const { return rows_.value(variant); }

 private:
  void showRows();

  SettingsModel& settings_;
  QMap<WhisperVariantChoice, ModelRow*> rows_;
};

}  // namespace minutari::app
