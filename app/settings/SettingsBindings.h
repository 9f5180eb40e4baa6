#pragma once

// Ties the settings tabs' pickers and text fields to the model's values: a picker or a field saves every
// change the user makes as it is made. Showing the model's values never counts as a change.

#include "app/settings/ModelChoices.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWidgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace minutari::app {

// Writes one value and saves every setting, as a choice of the user's does.
template <class Value>
void saveValue(SettingsModel& model, Value SettingsValues::*member, const Value& value) {
  SettingsValues values = model.values();
  values.*member = value;
  model.setValues(values);
  model.save();
}

template <class Choice>
void showChoice(QComboBox* picker, Choice choice) {
  const QSignalBlocker quiet(picker);
  picker->setCurrentIndex(static_cast<int>(allChoices<Choice>().indexOf(choice)));
}

// Decides about a choice before it is saved: it is handed the choice and the save to run once the user agrees.
template <class Choice>
using ChoiceGate = std::function<void(Choice, std::function<void()> save)>;

// A picker that saves each choice as it is made; with a `gate`, the picker shows the value in force until the
// gate runs the save.
template <class Choice>
QComboBox* choicePicker(SettingsModel& model, Choice SettingsValues::*member, QWidget* parent,
                        std::function<void(Choice)> afterSave = {}, ChoiceGate<Choice> gate = {}) {
  auto* picker = new QComboBox(parent);
  ignoreWheelUnlessFocused(picker);
  for (Choice choice : allChoices<Choice>()) picker->addItem(titleOf(choice));
  QObject::connect(picker, &QComboBox::currentIndexChanged, picker,
                   [&model, member, picker, afterSave, gate](int index) {
                     if (index < 0) return;
                     const Choice chosen = allChoices<Choice>().at(index);
                     if (model.values().*member == chosen) return;
                     auto save = [&model, member, chosen, afterSave] {
                       saveValue(model, member, chosen);
                       if (afterSave) afterSave(chosen);
                     };
                     if (!gate) return save();
                     showChoice(picker, model.values().*member);
                     gate(chosen, std::move(save));
                   });
  return picker;
}

// A text field over one text value, saved with every edit, so that what the field shows is on disk even
// when the application ends before the typing does; Return also runs `onReturn`.
inline QLineEdit* valueField(SettingsModel& model, QString SettingsValues::*member, QWidget* parent,
                             std::function<void()> onReturn = {}) {
  auto* field = new QLineEdit(parent);
  QObject::connect(field, &QLineEdit::textEdited, field,
                   [&model, member](const QString& text) { saveValue(model, member, text); });
  if (onReturn) QObject::connect(field, &QLineEdit::returnPressed, field, onReturn);
  return field;
}

inline void showText(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

}  // namespace minutari::app
