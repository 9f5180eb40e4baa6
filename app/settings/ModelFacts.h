#pragma once

#include "app/settings/ModelChoices.h"
#include "app/settings/ModelRow.h"

namespace minutari::app {

class SettingsModel;

// What a model row of the settings or of the first-run pages shows of a variant as the settings model
// holds it.
ModelRow::Content rowContent(const SettingsModel& settings, WhisperVariantChoice variant);
ModelRow::Content rowContent(const SettingsModel& settings, QwenVariantChoice variant);

}  // namespace minutari::app
