#include "app/shell/UnwritableLibrary.h"

#include "app/recording/RecordingController.h"
#include "app/support/PlainToolTip.h"

#include <QWidget>

namespace minutari::app {

void holdBackWhileUnwritable(RecordingController& recording, QWidget* control, const QString& tip) {
  const auto apply = [&recording, control, tip] {
    const std::optional<QString> problem = recording.libraryProblem();
    control->setEnabled(!problem);
    if (problem) return setPlainToolTip(*control, *problem);
    control->setToolTip(tip);
    control->setAccessibleDescription(QString());
  };
  QObject::connect(&recording, &RecordingController::libraryProblemChanged, control, apply);
  apply();
}

}  // namespace minutari::app
