#pragma once

#include "app/settings/SettingsValues.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace minutari::app {

class SettingsModel;

// One of the instructions sent to the language model. The editor shows the built-in text while the stored
// prompt is empty, and an edit that comes back to exactly the built-in text stores empty text again.
class PromptEditor : public QWidget {
  Q_OBJECT

 public:
  PromptEditor(SettingsModel& model, QString SettingsValues::*prompt, QString defaultText, const QString& title,
               const QString& help, QWidget* parent = nullptr);

  QPlainTextEdit* editor() const { return editor_; }
  QLabel* badge() const { return badge_; }
  QPushButton* resetButton() const { return reset_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void edited();
  void showValue();

  SettingsModel& model_;
  QString SettingsValues::*prompt_;
  QString default_;
  QLabel* badge_;
  QPushButton* reset_;
  QPlainTextEdit* editor_;
  QPushButton* save_;
  bool showing_ = false;
};

}  // namespace minutari::app
