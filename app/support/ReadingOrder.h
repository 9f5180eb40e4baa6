#pragma once

class QWidget;

namespace minutari::app {

// Puts the controls of `container` into Tab's order as its layouts show them, top to bottom and left to right,
// whatever order they were made in: a row added later, or a control made ahead of the others, would otherwise
// take its turn by its age rather than by its place.
void tabInReadingOrder(QWidget& container);

}  // namespace minutari::app
