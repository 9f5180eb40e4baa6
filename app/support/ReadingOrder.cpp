#include "app/support/ReadingOrder.h"

#include <QLayout>
#include <QList>
#include <QScrollArea>
#include <QWidget>

namespace minutari::app {

namespace {

void collect(const QLayout& layout, QList<QWidget*>& controls);

// A control takes the focus itself; any other widget is walked through its own layout. A scroll area's content
// is its widget, not an item of a layout, and comes after the area itself.
void collect(QWidget& widget, QList<QWidget*>& controls) {
  if (auto* area = qobject_cast<QScrollArea*>(&widget); area != nullptr && area->widget() != nullptr) {
    if (area->focusPolicy() & Qt::TabFocus) controls.append(area);
    collect(*area->widget(), controls);
  } else if (widget.focusPolicy() & Qt::TabFocus) {
    controls.append(&widget);
  } else if (const QLayout* layout = widget.layout()) {
    collect(*layout, controls);
  } else {
    for (QWidget* inner : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!inner->isWindow()) collect(*inner, controls);
    }
  }
}

void collect(const QLayout& layout, QList<QWidget*>& controls) {
  for (int index = 0; index < layout.count(); ++index) {
    QLayoutItem* item = layout.itemAt(index);
    if (QWidget* widget = item->widget()) {
      collect(*widget, controls);
    } else if (const QLayout* inner = item->layout()) {
      collect(*inner, controls);
    }
  }
}

}  // namespace

QList<QWidget*> controlsInReadingOrder(QWidget& container) {
  QList<QWidget*> controls;
  collect(container, controls);
  return controls;
}

void chainTabOrder(const QList<QWidget*>& controls) {
  for (qsizetype next = 1; next < controls.size(); ++next) QWidget::setTabOrder(controls.at(next - 1), controls.at(next));
}

void tabInReadingOrder(QWidget& container) { chainTabOrder(controlsInReadingOrder(container)); }

}  // namespace minutari::app
