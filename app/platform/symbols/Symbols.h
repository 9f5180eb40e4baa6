#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace minutari::app::symbols {

// The application's own drawings of the symbols its tray item, popover and status views name
// ("record.circle.fill", "MenuBarReel", ...), kept as small SVGs so they look alike on every desktop.

// Every symbol the table draws.
QStringList names();
bool contains(const QString& name);

// The symbol drawn in `colour`; a null icon for a name the table lacks.
QIcon icon(const QString& name, const QColor& colour);

// The desktop icon theme's icon of the freedesktop name `themeName` ("media-playback-start"), so the
// application looks like the rest of the desktop; the table's `name` drawn in `colour` where the theme
// has none.
QIcon themed(const QString& themeName, const QString& name, const QColor& colour);

}  // namespace minutari::app::symbols
