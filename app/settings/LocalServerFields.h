#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace minutari::app {

class SettingsModel;

// A model server already running on this computer: its address (saved as typed, probed on Return), a
// "Detect" button with a spinner while the probe runs, a line saying where the server stands, and its
// models to choose from once it answered. The first-run page words the state as advice and says nothing
// once a server answered; settings mark it with a check or a cross and count the models.
class LocalServerFields : public QWidget {
  Q_OBJECT

 public:
  enum class Form { settings, onboarding };

  LocalServerFields(SettingsModel& settings, Form form, QWidget* parent = nullptr);

  QLineEdit* address() const { return address_; }
  QPushButton* detectButton() const { return detect_; }
  QLabel* stateLine() const { return state_; }
  QComboBox* models() const { return models_; }

 private:
  void showAddress();
  void showServer();

  SettingsModel& settings_;
  Form form_;
  QLineEdit* address_;
  QPushButton* detect_;
  QWidget* probing_;
  QLabel* mark_;
  QLabel* state_;
  QWidget* modelRow_;
  QComboBox* models_;
};

}  // namespace minutari::app
