#pragma once

#include <QString>

class QWidget;

namespace minutari::app {

class RecordingController;

// Holds `control` back for as long as the library cannot be written, with the reason as its tool tip (shown as
// written, whatever a path in it holds), so that an edit is never offered only to be lost; `tip` is its tool
// tip otherwise.
void holdBackWhileUnwritable(RecordingController& recording, QWidget* control, const QString& tip = {});

}  // namespace minutari::app
