#pragma once

class QScrollArea;

namespace minutari::app {

// Keeps the control with the keyboard focus inside `area` where the user sees it: the area scrolls to a control
// as it takes the focus, however it came to it (Tab from outside the area, Shift+Tab from a tab bar, a click on a
// label). A key pressed while that control has been scrolled out of sight brings it back into view and does
// nothing else, so that no value changes unseen; Tab and Shift+Tab still move on from it.
void keepFocusInView(QScrollArea& area);

}  // namespace minutari::app
