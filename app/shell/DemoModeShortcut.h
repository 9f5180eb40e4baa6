#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

namespace minutari::app {

// Ctrl+Alt+Shift+Meta+D in any of the application's windows switches the demo library on or off; with
// Caps Lock on, or any other modifier, the key goes on to the focused widget.
class DemoModeShortcut : public QObject {
 public:
  explicit DemoModeShortcut(std::function<void()> trigger, QObject* parent = nullptr);

  static bool matches(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> trigger_;
};

}  // namespace minutari::app
