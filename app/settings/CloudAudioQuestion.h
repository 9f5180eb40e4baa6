#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace minutari::app {

// Asks, window-modal over `parent` and without waiting for the answer, whether the user's recordings may go
// to `service`: audio that leaves the computer is never the result of a stray key. "Cancel" is the default
// button and the answer to Esc; `agreed` runs only on the user's yes. The question deletes itself once
// answered.
QMessageBox* askBeforeSendingAudio(QWidget* parent, const QString& service, std::function<void()> agreed);

}  // namespace minutari::app
