#pragma once

#include <QList>

class QWidget;

namespace minutari::app {

// The controls of `container` that Tab stops at, as its layouts show them, top to bottom and left to right,
// whatever order they were made in: a row added later, or a control made ahead of the others, would otherwise
// take its turn by its age rather than by its place. Hidden controls are listed too, for when they show.
QList<QWidget*> controlsInReadingOrder(QWidget& container);

// Gives Tab the order of `controls`, one after the other.
void chainTabOrder(const QList<QWidget*>& controls);

// Puts the controls of `container` into Tab's order as its layouts show them (see controlsInReadingOrder).
void tabInReadingOrder(QWidget& container);

}  // namespace minutari::app
