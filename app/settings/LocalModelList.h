#pragma once

#include "app/settings/ModelChoices.h"
#include "app/settings/ModelRow.h"

#include <QMap>
#include <QWidget>

namespace minutari::app {

class SettingsModel;

// The local language models to summarise with, grouped under their families' names: a row each to
// download it and, once on disk, choose it. A choice is saved at once; the rows follow the settings and
// the downloads as they change.
class LocalModelList : public QWidget {
  Q_OBJECT

 public:
  LocalModelList(SettingsModel& settings, ModelRow::Form form, QWidget* parent = nullptr);

  ModelRow* row(QwenVariantChoice variant) const { return rows_.value(variant); }

 private:
  void showRows();

  SettingsModel& settings_;
  QMap<QwenVariantChoice, ModelRow*> rows_;
};

}  // namespace minutari::app
