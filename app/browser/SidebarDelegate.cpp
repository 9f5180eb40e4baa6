#include "app/browser/SidebarDelegate.h"

#include "app/browser/RowPainting.h"
#include "app/platform/symbols/Symbols.h"

#include <QMouseEvent>
#include <QPainter>

namespace minutari::app {

namespace {

constexpr int leading = 10;
constexpr int trailing = 13;
constexpr int chevronWidth = 14;
constexpr int iconSize = 16;

using Kind = SidebarModel::Kind;
using Section = SidebarModel::Section;

Kind kindOf(const QModelIndex& index) { return Kind(index.data(SidebarModel::kindRole).toInt()); }
Section sectionOf(const QModelIndex& index) { return Section(index.data(SidebarModel::sectionRole).toInt()); }
bool isMeetingFolder(const QModelIndex& index) { return index.data(SidebarModel::chevronRole).isValid(); }

}  // namespace

SidebarDelegate::SidebarDelegate(Callbacks callbacks, QObject* parent)
    : QStyledItemDelegate(parent), callbacks_(std::move(callbacks)) {}

QRect SidebarDelegate::plusRect(const QRect& row) {
  return {row.right() - trailing - iconSize, row.center().y() - iconSize / 2, iconSize, iconSize};
}

QRect SidebarDelegate::chevronRect(const QRect& row, int depth) {
  return {row.left() + leading + depth, row.center().y() - chevronWidth / 2, chevronWidth, chevronWidth};
}

void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect;
  const QColor secondary = option.palette.color(QPalette::PlaceholderText);
  const QString title = index.data(Qt::DisplayRole).toString();
  switch (kindOf(index)) {
    case Kind::section: {
      const QFont font = RowPainting::headline(RowPainting::caption(option.font));
      int x = row.left() + leading;
      if (SidebarModel::isCollapsible(sectionOf(index))) {
        const bool open = option.state.testFlag(QStyle::State_Open);
        const QString chevron = open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
        symbols::icon(chevron, secondary).paint(painter, QRect(x, row.center().y() - 5, 10, 10));
        x += 14;
      }
      RowPainting::text(*painter, title, x, row.center().y() - QFontMetrics(font).height() / 2, row.right(), font,
                        secondary);
      break;
    }
    case Kind::placeholder: {
      const QFont font = RowPainting::caption(option.font);
      RowPainting::text(*painter, title, row.left() + leading + chevronWidth,
                        row.center().y() - QFontMetrics(font).height() / 2, row.right(), font, secondary);
      break;
    }
    case Kind::filter: {
      RowPainting::background(*painter, option);
      const bool selected = option.state.testFlag(QStyle::State_Selected);
      const int depth = index.data(SidebarModel::depthRole).toInt();
      int x = row.left() + leading + depth;
      if (isMeetingFolder(index)) {
        const int chevron = index.data(SidebarModel::chevronRole).toInt();
        if (chevron > 0) {
          const QString name = chevron == 2 ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
          symbols::icon(name, selected ? RowPainting::primary(option) : secondary)
              .paint(painter, chevronRect(row, depth).adjusted(3, 3, -3, -3));
        }
        x += chevronWidth + 2;
      }
      const QColor tint = selected ? RowPainting::primary(option) : index.data(SidebarModel::tintRole).value<QColor>();
      symbols::icon(index.data(SidebarModel::symbolRole).toString(), tint)
          .paint(painter, QRect(x, row.center().y() - iconSize / 2, iconSize, iconSize));
      x += iconSize + 6;
      const int64_t count = index.data(SidebarModel::countRole).toLongLong();
      int right = row.right() - trailing;
      if (count > 0) {
        const QFont badgeFont = RowPainting::caption(option.font);
        const QString badge = QString::number(count);
        const int width = QFontMetrics(badgeFont).horizontalAdvance(badge);
        RowPainting::text(*painter, badge, right - width, row.center().y() - QFontMetrics(badgeFont).height() / 2,
                          right + 1, badgeFont, selected ? RowPainting::primary(option) : secondary);
        right -= width + 8;
      }
      RowPainting::text(*painter, title, x, row.center().y() - QFontMetrics(option.font).height() / 2, right,
                        option.font, RowPainting::primary(option));
      break;
    }
  }
  painter->restore();
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int text = QFontMetrics(option.font).height();
  return {200, kindOf(index) == Kind::section ? text + 14 : text + 10};
}

bool SidebarDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  if (kindOf(index) == Kind::section) {
    if (SidebarModel::isCollapsible(sectionOf(index))) callbacks_.toggleSection(sectionOf(index));
    return true;
  }
  if (isMeetingFolder(index) && index.data(SidebarModel::chevronRole).toInt() > 0 &&
      chevronRect(option.rect, index.data(SidebarModel::depthRole).toInt()).contains(at)) {
    callbacks_.toggleFolder(index.data(SidebarModel::folderIDRole).toLongLong());
    return true;
  }
  return false;
}

}  // namespace minutari::app
