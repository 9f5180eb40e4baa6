#pragma once

class QObject;
class QWidget;

namespace minutari::app {

// Makes assistive technology read `window`, a plain top-level widget, as a window ("frame") as it reads the
// application's main and dialog windows, rather than as an anonymous "filler". A popup read so is listed among
// the application's windows while it shows, as any other window is (see ShownWindows.h).
void readAsWindow(QWidget& window);

// Whether `object` was made to read as a window.
bool readsAsWindow(const QObject& object);

}  // namespace minutari::app
