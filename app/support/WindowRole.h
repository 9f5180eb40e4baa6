#pragma once

class QWidget;

namespace minutari::app {

// Makes assistive technology read `window`, a plain top-level widget, as a window ("frame") as it reads the
// application's main and dialog windows, rather than as an anonymous "filler".
void readAsWindow(QWidget& window);

}  // namespace minutari::app
