#include "app/browser/MeetingRowDelegate.h"

#include "app/browser/MeetingListModel.h"
#include "app/browser/RowPainting.h"

#include <QFontMetrics>
#include <QPainter>

namespace minutari::app {

namespace {

constexpr int horizontalMargin = 10;
constexpr int verticalMargin = 6;
constexpr int lineSpacing = 4;

}  // namespace

void MeetingRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  RowPainting::background(*painter, option);
  const QRect area = option.rect.adjusted(horizontalMargin, verticalMargin, -horizontalMargin, -verticalMargin);
  const QFont headline = RowPainting::headline(option.font);
  const QFont caption = RowPainting::caption(option.font);
  const QFont small = RowPainting::smallCaption(option.font);

  const QString duration = index.data(MeetingListModel::durationRole).toString();
  const int durationWidth = QFontMetrics(caption).horizontalAdvance(duration);
  RowPainting::text(*painter, duration, area.right() - durationWidth, area.top() + 1, area.right() + 1, caption,
                    RowPainting::secondary(option));
  RowPainting::text(*painter, index.data(Qt::DisplayRole).toString(), area.left(), area.top(),
                    area.right() - durationWidth - 8, headline, RowPainting::primary(option));

  const int second = area.top() + QFontMetrics(headline).height() + lineSpacing;
  int x = RowPainting::text(*painter, index.data(MeetingListModel::detailRole).toString(), area.left(), second,
                            area.right(), small, RowPainting::secondary(option));
  const QString status = index.data(MeetingListModel::statusRole).toString();
  if (!status.isEmpty()) {
    x = RowPainting::text(*painter, QStringLiteral(" · "), x, second, area.right(), small, RowPainting::secondary(option));
    RowPainting::text(*painter, status, x, second, area.right(), RowPainting::headline(small),
                      index.data(MeetingListModel::statusColorRole).value<QColor>());
  }
  painter->restore();
}

QSize MeetingRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const int height = QFontMetrics(RowPainting::headline(option.font)).height() + lineSpacing +
                     QFontMetrics(RowPainting::smallCaption(option.font)).height() + 2 * verticalMargin;
  return {280, height};
}

}  // namespace minutari::app
