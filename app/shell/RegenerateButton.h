#pragma once

#include <QPushButton>

#include <functional>

namespace minutari::app {

class RecordingController;

// A small re-run button of the meeting detail, held back while the worker is busy with any meeting.
class RegenerateButton : public QPushButton {
 public:
  RegenerateButton(RecordingController& recording, const QString& title, const QString& symbol,
                   std::function<void()> action, QWidget* parent = nullptr);

 private:
  void refresh();

  RecordingController& recording_;
};

}  // namespace minutari::app
