#pragma once

#include "app/settings/SettingsValues.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace minutari::app {

class SettingsModel;

// One of the instructions sent to the language model. The editor shows the built-in text while the stored
// prompt is empty, and an edit that comes back to exactly the built-in text stores empty text again. An edit
// stays the editor's own, marked as not saved, until its "Save prompt": the settings saved by any other control
// keep the stored prompt. Tab moves on to the next control, as in every other field of the window.
class PromptEditor : public QWidget {
  Q_OBJECT

 public:
  PromptEditor(SettingsModel& model, QString SettingsValues::*prompt, QString defaultText, const QString& title,
               const QString& help, QWidget* parent = nullptr);

  QPlainTextEdit* editor() const { return editor_; }
  QLabel* badge() const { return badge_; }
  QPushButton* resetButton() const { return reset_; }
  QPushButton* saveButton() const { return save_; }
  QLabel* unsavedNote() const { return unsaved_; }
  QString title() const;

  bool hasUnsavedEdit() const { return edit_.has_value(); }
  // What "Save prompt" does: stores the edit, with every other setting.
  void saveEdit();
  // Forgets the edit and shows the stored prompt again.
  void dropEdit();

 private:
  void edited();
  void showValue();
  void showMarks();

  SettingsModel& model_;
  QString SettingsValues::*prompt_;
  QString default_;
  QLabel* badge_;
  QPushButton* reset_;
  QPlainTextEdit* editor_;
  QPushButton* save_;
  QLabel* unsaved_;
  // The prompt the unsaved edit would store.
  std::optional<QString> edit_;
  bool showing_ = false;
};

}  // namespace minutari::app
