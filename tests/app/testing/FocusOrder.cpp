#include "tests/app/testing/FocusOrder.h"

#include <QRect>
#include <QWidget>

namespace minutari::app::test {

QStringList readingOrderBreaks(const QWidget& area, QWidget& from, int fewest) {
  QList<QWidget*> order;
  for (QWidget* next = from.nextInFocusChain(); next != &from; next = next->nextInFocusChain()) {
    if (area.isAncestorOf(next) && next->isVisibleTo(&area) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
      order.append(next);
    }
  }
  if (order.size() < fewest) return {QStringLiteral("only %1 controls reached").arg(order.size())};
  const auto place = [&](const QWidget* widget) { return QRect(widget->mapTo(&area, QPoint()), widget->size()); };
  QList<PlacedControl> placed;
  for (const QWidget* widget : order) {
    placed.append({QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(widget->metaObject()->className()), widget->accessibleName()),
                   place(widget)});
  }
  return readingOrderBreaks(placed);
}

QStringList readingOrderBreaks(const QList<PlacedControl>& order) {
  const auto described = [](const PlacedControl& control) {
    return QStringLiteral("%1 at %2,%3").arg(control.described).arg(control.place.left()).arg(control.place.top());
  };
  QStringList breaks;
  for (qsizetype i = 1; i < order.size(); ++i) {
    const QRect before = order.at(i - 1).place;
    const QRect after = order.at(i).place;
    const bool sameRow = after.top() <= before.bottom() && after.bottom() >= before.top();
    if (!(sameRow ? after.left() > before.left() : after.top() > before.top())) {
      breaks.append(described(order.at(i - 1)) + QStringLiteral(" then ") + described(order.at(i)));
    }
  }
  return breaks;
}

}  // namespace minutari::app::test
