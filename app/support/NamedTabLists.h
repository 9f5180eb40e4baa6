#pragma once

namespace minutari::app {

// Makes assistive technology read each tab bar as a list of tabs named by its own accessible name (Qt reads
// the list by its current tab's text, so a list of sections sounds like one of them), with the current tab as
// its selected one and the focus on that tab only while the bar has the focus. A bar without a name keeps
// Qt's reading. Installed once, before the tab bars are first asked for.
void nameTabListsByTheirOwnNames();

}  // namespace minutari::app
