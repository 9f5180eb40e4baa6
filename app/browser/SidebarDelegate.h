#pragma once

#include "app/browser/SidebarModel.h"

#include <QStyledItemDelegate>

#include <functional>

namespace minutari::app {

// Draws the sidebar's rows: section headers (with a disclosure arrow when collapsible, and room at the right
// for the view's add buttons), filter rows with their symbol, indent and count badge, and placeholders.
// Clicks on a header or a folder's chevron go to the callbacks.
class SidebarDelegate : public QStyledItemDelegate {
 public:
  struct Callbacks {
    std::function<void(SidebarModel::Section)> toggleSection;
    std::function<void(int64_t folderID)> toggleFolder;
  };

  SidebarDelegate(Callbacks callbacks, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // Where a header's add button sits in its row.
  static QRect plusRect(const QRect& row);
  static QRect chevronRect(const QRect& row, int depth);

 private:
  Callbacks callbacks_;
};

}  // namespace minutari::app
