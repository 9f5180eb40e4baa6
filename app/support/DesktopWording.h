#pragma once

#include <QString>

namespace minutari::app {

// The application's texts were first written for the Mac; this one table puts them in the words of a
// Linux desktop ("this Mac" -> "this computer", "your Keychain" -> "your keyring", ...), so every window
// and page says it the same way. Texts that name no Mac thing come back unchanged.
QString desktopWording(const QString& text);

}  // namespace minutari::app
