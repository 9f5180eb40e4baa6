#include "app/support/DefaultButton.h"

#include "app/support/FocusRing.h"

#include <QPainter>

namespace minutari::app {
namespace {

constexpr qreal ringRadius = 4;

}  // namespace

DefaultButton::DefaultButton(QWidget* parent) : QPushButton(parent) { setDefault(true); }

DefaultButton::DefaultButton(const QString& text, QWidget* parent) : DefaultButton(parent) { setText(text); }

void DefaultButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  // As the style does: the focus shows once the keyboard has moved it, not for a pointer's click.
  if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  QPainter painter(this);
  FocusRing::paint(painter, rect(), ringRadius, FocusRing::colour(palette()));
}

}  // namespace minutari::app
