#pragma once

#include <QList>
#include <QRect>
#include <QStringList>

class QWidget;

namespace minutari::app::test {

// Walks Tab's order from `from` round to it again and looks at the shown controls inside `area`: each must stand
// below the one before it, or to its right on the same row. The pairs that do not, as "<before> then <after>";
// none when Tab follows reading order. At least `fewest` controls must be met, else that is said.
QStringList readingOrderBreaks(const QWidget& area, QWidget& from, int fewest);

// A control met on Tab's way: how it is described, and where it shows.
struct PlacedControl {
  QString described;
  QRect place;
};

// The same rule for controls in the order Tab met them: the pairs out of reading order, as
// "<before> then <after>".
QStringList readingOrderBreaks(const QList<PlacedControl>& order);

}  // namespace minutari::app::test
