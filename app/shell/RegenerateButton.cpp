#include "app/shell/RegenerateButton.h"

#include "app/platform/symbols/Symbols.h"
#include "app/recording/RecordingController.h"
#include "app/shell/ActivityTexts.h"

namespace minutari::app {

RegenerateButton::RegenerateButton(RecordingController& recording, const QString& title, const QString& symbol,
                                   std::function<void()> action, QWidget* parent)
    : QPushButton(title, parent), recording_(recording) {
  setIcon(symbols::icon(symbol, palette().color(QPalette::ButtonText)));
  connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  connect(&recording.processing(), &ProcessingMonitor::transcribeStageChanged, this, &RegenerateButton::refresh);
  refresh();
}

void RegenerateButton::refresh() { setEnabled(ActivityTexts::regenerateEnabled(recording_.processing().transcribeStage())); }

}  // namespace minutari::app
