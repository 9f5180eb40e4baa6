#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace minutari::app {

class SettingsModel;

// How the far side is split into speakers: locally with a chosen speaker model, or by OpenAI's chat model.
class DiarizationSection : public QWidget {
  Q_OBJECT

 public:
  explicit DiarizationSection(SettingsModel& model, QWidget* parent = nullptr);

  QComboBox* backendPicker() const { return backend_; }
  QComboBox* modelPicker() const { return model_; }
  QLabel* description() const { return description_; }
  QWidget* localOptions() const { return local_; }
  QWidget* missingKeyWarning() const { return missingKey_; }

 private:
  void showValues();

  SettingsModel& settings_;
  QComboBox* backend_;
  QLabel* description_;
  QWidget* local_;
  QComboBox* model_;
  QLabel* modelDescription_;
  QWidget* missingKey_;
};

}  // namespace minutari::app
