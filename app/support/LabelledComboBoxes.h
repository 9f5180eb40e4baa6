#pragma once

// Qt on Linux gives a drop-down its current value ("2 GB") as its accessible name, so a screen reader reads
// the value twice and never what the drop-down is for. Installed once, this names every drop-down of the
// application after its label instead: the name set on it, else the text of the label whose buddy it is.
namespace minutari::app {

void nameComboBoxesByTheirLabels();

}  // namespace minutari::app
