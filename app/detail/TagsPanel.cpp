#include "app/detail/TagsPanel.h"

#include "app/detail/PanelStyle.h"
#include "app/library/LibraryModel.h"
#include "app/library/TextTrimming.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace minutari::app {

namespace {

constexpr int fieldMaxWidth = 140;
// However long a tag beside it, the field keeps room to show what it is for and what is typed.
constexpr int fieldMinWidth = 100;

}  // namespace

TagsPanel::TagsPanel(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setFont(styledFont(*this, TextStyle::caption));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(symbolLabel(QStringLiteral("tag"), secondaryColor(*this), TextStyle::caption));
  capsules_ = new QHBoxLayout;
  capsules_->setSpacing(6);
  row->addLayout(capsules_);
  field_ = new QLineEdit;
  field_->setPlaceholderText(QStringLiteral("Add tag\u2026"));
  field_->setAccessibleName(field_->placeholderText());
  field_->setMaximumWidth(fieldMaxWidth);
  field_->setMinimumWidth(fieldMinWidth);
  connect(field_, &QLineEdit::returnPressed, this, &TagsPanel::addTypedTag);
  row->addWidget(field_);
  row->addStretch(1);
  connect(&model.selected(), &SelectedMeeting::selectedMeetingTagsChanged, this, [this] { coalesced_.schedule(); });
  coalesced_.schedule();
}

void TagsPanel::addTypedTag() {
  const QString name = trimSpacesAndTabs(field_->text());
  if (name.isEmpty()) return;
  if (model_.addTag(name)) field_->clear();
}



void TagsPanel::refresh() {
  clearLayout(capsules_);
  for (const Tag& tag : model_.selected().selectedMeetingTags()) {
    auto* capsule = new CapsuleButton(tag.name, QStringLiteral("xmark"));
    capsule->setObjectName(QStringLiteral("tag-%1").arg(tag.id));
    // The cross that says a click removes the tag is drawn only; a screen reader says it in words.
    capsule->setAccessibleName(QStringLiteral("Remove tag %1").arg(tag.name));
    connect(capsule, &CapsuleButton::clicked, this, [this, tag] { model_.removeTag(tag); });
    capsules_->addWidget(capsule);
  }
}

}  // namespace minutari::app
