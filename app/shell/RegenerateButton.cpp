#include "app/shell/RegenerateButton.h"

#include "app/platform/symbols/Symbols.h"
#include "app/recording/RecordingController.h"
#include "app/shell/ActivityTexts.h"
#include "app/support/PlainToolTip.h"

namespace minutari::app {

RegenerateButton::RegenerateButton(RecordingController& recording, const QString& title, const QString& symbol,
                                   std::function<void()> action, QWidget* parent)
    : QPushButton(title, parent), recording_(recording), title_(title) {
  setIcon(symbols::icon(symbol, palette().color(QPalette::ButtonText)));
  connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  connect(&recording.processing(), &ProcessingMonitor::transcribeStageChanged, this, &RegenerateButton::refresh);
  connect(&recording, &RecordingController::libraryProblemChanged, this, &RegenerateButton::refresh);
  refresh();
}

void RegenerateButton::setBusy(bool busy, const QString& busyTitle) {
  busy_ = busy;
  setText(busy ? busyTitle : title_);
  refresh();
}

// A summary could not be stored into a library that cannot be written.
void RegenerateButton::refresh() {
  const std::optional<QString> problem = recording_.libraryProblem();
  setEnabled(!busy_ && !problem && ActivityTexts::regenerateEnabled(recording_.processing().transcribeStage()));
  setPlainToolTip(*this, problem.value_or(QString()));
}

}  // namespace minutari::app
