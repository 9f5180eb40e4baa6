#include "app/shell/ActivationPolicy.h"

#include <QApplication>
#include <QWidget>

namespace minutari::app {

namespace {

bool hasTitleBar(const QWidget* widget) {
  const Qt::WindowType type = widget->windowType();
  return (type == Qt::Window || type == Qt::Dialog) && !widget->windowFlags().testFlag(Qt::FramelessWindowHint);
}

}  // namespace

ActivationPolicy& ActivationPolicy::instance() {
  static ActivationPolicy policy;
  return policy;
}

void ActivationPolicy::set(Kind kind) {
  if (current_ == kind) return;
  current_ = kind;
  Q_EMIT changed();
}

void ActivationPolicy::settleAfterClosing(const QWidget* closing) {
  const QList<QWidget*> windows = QApplication::topLevelWidgets();
  const bool another = std::ranges::any_of(windows, [closing](const QWidget* window) {
    return window != closing && window->isVisible() && hasTitleBar(window);
  });
  if (!another) set(Kind::accessory);
}

}  // namespace minutari::app
