#pragma once

class QMenu;
class QToolButton;

namespace minutari::app {

// Gives `button` the menu it opens whenever it is clicked: with the mouse, with the keyboard (Space on the
// focused button) or through an assistive technology's press. Qt's instant popup opens the menu on a mouse
// press only, which leaves it out of reach of the other two.
void openMenuOnClick(QToolButton& button, QMenu* menu);

}  // namespace minutari::app
