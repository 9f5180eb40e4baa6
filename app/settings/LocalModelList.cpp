#include "app/settings/LocalModelList.h"

#include "app/settings/ModelFacts.h"
#include "app/settings/SettingsBindings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

QLabel* familyHeading(LocalModelFamily family, QWidget* parent) {
  auto* heading = captionLabel(titleOf(family), parent, Tone::secondary, false);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setContentsMargins(0, 6, 0, 0);
  return heading;
}

}  // namespace

LocalModelList::LocalModelList(SettingsModel& settings, ModelRow::Form form, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  for (LocalModelFamily family : {LocalModelFamily::qwen, LocalModelFamily::gemma}) {
    column->addWidget(familyHeading(family, this));
    for (QwenVariantChoice variant : qwenCases(family)) {
      auto* row = new ModelRow(this, form);
      rows_.insert(variant, row);
      column->addWidget(row);
      // The first-run page's compact rows need a line to tell them apart.
      if (form == ModelRow::Form::onboarding) column->addWidget(divider(this));
      connect(row, &ModelRow::chosen, this, [this, variant] { saveValue(settings_, &SettingsValues::qwenModel, variant); });
      connect(row, &ModelRow::downloadRequested, this, [this, variant] { settings_.downloadQwenVariant(variant); });
    }
  }
  connect(&settings_, &SettingsModel::valuesChanged, this, &LocalModelList::showRows);
  connect(&settings_, &SettingsModel::qwenDownloadsChanged, this, &LocalModelList::showRows);
  showRows();
}

void LocalModelList::showRows() {
  for (auto [variant, row] : rows_.asKeyValueRange()) row->showContent(rowContent(settings_, variant));
}

}  // namespace minutari::app
