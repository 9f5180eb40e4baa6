#pragma once

#include <QStyledItemDelegate>

namespace minutari::app {

// A meeting row: the title with the duration at the right end, and below it the start, the application
// and, unless the meeting is done, its status in the status colour.
class MeetingRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace minutari::app
