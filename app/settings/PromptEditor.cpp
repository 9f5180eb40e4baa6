#include "app/settings/PromptEditor.h"

#include "app/settings/SettingsBindings.h"
#include "app/settings/SettingsWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace minutari::app {

PromptEditor::PromptEditor(SettingsModel& model, QString SettingsValues::*prompt, QString defaultText,
                           const QString& title, const QString& help, QWidget* parent)
    : QWidget(parent), model_(model), prompt_(prompt), default_(std::move(defaultText)), badge_(new QLabel(this)),
      reset_(new QPushButton(QStringLiteral("Reset to default"), this)), editor_(new QPlainTextEdit(this)),
      save_(new QPushButton(QStringLiteral("Save prompt"), this)),
      unsaved_(captionLabel(QStringLiteral("Not saved"), this, Tone::secondary, false)) {
  auto* heading = new QLabel(title, this);
  // The editor is a text field like any other: a screen reader names it by its heading. No buddy: the heading's
  // "&" would turn into a shortcut's underline.
  editor_->setAccessibleName(title);
  // A tab in a prompt is no instruction to the model; a keyboard user needs Tab to get past the editor.
  editor_->setTabChangesFocus(true);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  QFont small = badge_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  badge_->setFont(small);
  QFont mono = editor_->font();
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPointSizeF(mono.pointSizeF() * 0.9);
  editor_->setFont(mono);
  editor_->setMinimumHeight(110);
  editor_->setMaximumHeight(220);

  auto* header = new QHBoxLayout;
  header->addWidget(heading);
  header->addWidget(badge_);
  header->addStretch(1);
  header->addWidget(reset_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(4);
  layout->addLayout(header);
  layout->addWidget(captionLabel(help, this));
  layout->addWidget(editor_);
  auto* footer = new QHBoxLayout;
  footer->addWidget(save_);
  footer->addWidget(unsaved_);
  footer->addStretch(1);
  layout->addLayout(footer);

  connect(editor_, &QPlainTextEdit::textChanged, this, &PromptEditor::edited);
  connect(save_, &QPushButton::clicked, this, &PromptEditor::saveEdit);
  connect(reset_, &QPushButton::clicked, this, [this] {
    dropEdit();
    saveValue(model_, prompt_, QString());
  });
  connect(&model_, &SettingsModel::valuesChanged, this, &PromptEditor::showValue);
  showValue();
}

QString PromptEditor::title() const { return editor_->accessibleName(); }

void PromptEditor::saveEdit() {
  const QString prompt = edit_.value_or(model_.values().*prompt_);
  edit_.reset();
  saveValue(model_, prompt_, prompt);
  showMarks();
}

void PromptEditor::dropEdit() {
  edit_.reset();
  showValue();
}

void PromptEditor::edited() {
  if (showing_) return;
  const QString text = editor_->toPlainText();
  // Canonically equivalent texts are the same text to the reader, and to the model.
  const bool isDefault = text.normalized(QString::NormalizationForm_C) == default_.normalized(QString::NormalizationForm_C);
  edit_ = isDefault ? QString() : text;
  if (edit_ == model_.values().*prompt_) edit_.reset();
  // Cleared, the editor shows the built-in text again at once.
  if (text.isEmpty()) return showValue();
  showMarks();
}

void PromptEditor::showValue() {
  const QString stored = model_.values().*prompt_;
  if (edit_ == stored) edit_.reset();
  const QString shown = edit_ ? (edit_->isEmpty() ? default_ : *edit_) : (stored.isEmpty() ? default_ : stored);
  if (editor_->toPlainText() != shown) {
    showing_ = true;
    editor_->setPlainText(shown);
    showing_ = false;
  }
  showMarks();
}

void PromptEditor::showMarks() {
  const QString prompt = edit_.value_or(model_.values().*prompt_);
  const bool customised = !prompt.trimmed().isEmpty();
  badge_->setText(customised ? QStringLiteral("customized") : QStringLiteral("default"));
  QFont font = badge_->font();
  font.setBold(customised);
  badge_->setFont(font);
  setTone(badge_, customised ? Tone::accent : Tone::secondary);
  reset_->setVisible(customised);
  unsaved_->setVisible(edit_.has_value());
}

}  // namespace minutari::app
