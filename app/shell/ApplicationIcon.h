#pragma once

#include <QIcon>

namespace minutari::app {

// The application's own picture, the tray's reel in the text colour: for its windows, the About panel and
// the onboarding header.
QIcon applicationIcon();

}  // namespace minutari::app
