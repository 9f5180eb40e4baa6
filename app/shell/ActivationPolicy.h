#pragma once

#include <QObject>

class QWidget;

namespace minutari::app {

// Whether the application presents itself as one with windows (regular) or only as its tray item
// (accessory). A Linux desktop lists every open window by itself, so nothing is switched at the system;
// the policy is kept here for the windows that decide it and the views that follow it.
class ActivationPolicy : public QObject {
  Q_OBJECT

 public:
  enum class Kind { accessory, regular };

  static ActivationPolicy& instance();

  Kind current() const { return current_; }
  void set(Kind kind);
  // After `closing` is gone: accessory unless another visible window with a title bar remains.
  void settleAfterClosing(const QWidget* closing);

 Q_SIGNALS:
  void changed();

 private:
  Kind current_ = Kind::accessory;
};

}  // namespace minutari::app
