#pragma once

#include <QPushButton>

#include <functional>

namespace minutari::app {

class RecordingController;

// A small re-run button of the meeting detail, held back while the worker is busy with any meeting, and
// saying so while its own request runs.
class RegenerateButton : public QPushButton {
 public:
  RegenerateButton(RecordingController& recording, const QString& title, const QString& symbol,
                   std::function<void()> action, QWidget* parent = nullptr);

  // While busy the button reads `busyTitle` and cannot be pressed again.
  void setBusy(bool busy, const QString& busyTitle);

 private:
  void refresh();

  RecordingController& recording_;
  QString title_;
  bool busy_ = false;
};

}  // namespace minutari::app
