#include "app/shell/UnwritableLibrary.h"

#include "app/recording/RecordingController.h"

#include <QWidget>

namespace minutari::app {

void holdBackWhileUnwritable(RecordingController& recording, QWidget* control, const QString& tip) {
  const auto apply = [&recording, control, tip] {
    const std::optional<QString> problem = recording.libraryProblem();
    control->setEnabled(!problem);
    control->setToolTip(problem.value_or(tip));
  };
  QObject::connect(&recording, &RecordingController::libraryProblemChanged, control, apply);
  apply();
}

}  // namespace minutari::app
