#pragma once

#include "app/shell/PopoverTexts.h"

#include <QColor>
#include <QString>

#include <optional>

namespace minutari::app::ModelTexts {

// What the popover says about the speech-recognition model and the models in use.

std::optional<PopoverTexts::Banner> modelDownloadBanner(const ControllerState& state, const CoreSettings& settings);
// "43% of ~574 MB".
QString downloadLine(float progress, uint8_t whisperModel);

// Model footer.
struct ModelStatusRow {
  QString icon;
  QColor colour;
  QString title;
  bool showsProgress = false;
  // "42%" while the model is on its way; empty when there is none.
  QString percentage;
  bool offersRetry = false;
};
ModelStatusRow modelStatusRow(const ControllerState& state, const CoreSettings& settings);
QString transcriptionModelText(const CoreSettings& settings);
QString summaryModelText(const CoreSettings& settings);


}  // namespace minutari::app::ModelTexts
