#include "app/browser/SearchResultsView.h"

#include "app/browser/BrowserTexts.h"
#include "app/browser/RowPainting.h"
#include "app/browser/SearchHighlight.h"
#include "app/browser/SearchResultsModel.h"
#include "app/library/LibraryModel.h"
#include "app/support/DateTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>

namespace minutari::app {

namespace {

constexpr int margin = 10;
constexpr int snippetLines = 2;

// Header rows: the highlighted title, then the start and what the meeting matched on. Hit rows: the
// highlighted snippet, then the speaker, the position and a "meaning" badge for semantic hits.
class SearchResultDelegate : public QStyledItemDelegate {
 public:
  explicit SearchResultDelegate(SearchResultsModel& results, QObject* parent)
      : QStyledItemDelegate(parent), results_(results) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    RowPainting::background(*painter, option);
    const QRect area = option.rect.adjusted(margin, 3, -margin, -3);
    painter->setPen(RowPainting::primary(option));
    const QFont small = RowPainting::smallCaption(option.font);
    if (const SearchHit* hit = results_.hit(index.row())) {
      const int used = SearchHighlight::draw(*painter, area, SearchHighlight::snippet(hit->snippet), option.font,
                                             snippetLines);
      const int second = area.top() + used + 2;
      int x = area.left();
      if (!hit->speaker.isEmpty()) {
        x = RowPainting::text(*painter, hit->speaker, x, second, area.right(),
                              RowPainting::headline(RowPainting::caption(option.font)), RowPainting::secondary(option));
        x += 6;
      }
      x = RowPainting::text(*painter, browser::positionText(hit->startMs), x, second, area.right(), small,
                            RowPainting::secondary(option));
      if (hit->bySemantic) drawMeaningBadge(*painter, option, x + 6, second, small);
    } else {
      const SearchResultGroup& group = results_.group(index.row());
      const QFont headline = RowPainting::headline(option.font);
      SearchHighlight::draw(*painter, area, SearchHighlight::marked(group.meeting.displayTitle(), group.titleMarks),
                            headline, 1);
      const int second = area.top() + QFontMetrics(headline).height() + 2;
      QString line = mediumDateShortTime(group.meeting.startedAt);
      if (const QString badges = searchBadgeLine(group); !badges.isEmpty()) line += QStringLiteral("  ") + badges;
      RowPainting::text(*painter, line, area.left(), second, area.right(), small, RowPainting::secondary(option));
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int small = QFontMetrics(RowPainting::smallCaption(option.font)).height();
    if (results_.hit(index.row())) return {280, 6 + snippetLines * QFontMetrics(option.font).height() + 2 + small};
    return {280, 8 + QFontMetrics(RowPainting::headline(option.font)).height() + 2 + small};
  }

 private:
  static void drawMeaningBadge(QPainter& painter, const QStyleOptionViewItem& option, int x, int top, QFont font) {
    font.setWeight(QFont::Medium);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("meaning");
    const QRect badge(x, top - 1, metrics.horizontalAdvance(text) + 10, metrics.height() + 2);
    QColor fill = option.palette.color(QPalette::Highlight);
    fill.setAlphaF(0.15F);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    RowPainting::text(painter, text, x + 5, top, badge.right(), font, option.palette.color(QPalette::Highlight));
  }

  SearchResultsModel& results_;
};

}  // namespace

SearchResultsView::SearchResultsView(LibraryModel& model, QWidget* parent)
    : QListView(parent), model_(model), results_(new SearchResultsModel(model.search(), this)) {
  setObjectName(QStringLiteral("searchResults"));
  setAccessibleName(QStringLiteral("Search results"));
  setModel(results_);
  setItemDelegate(new SearchResultDelegate(*results_, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Every move of the highlight opens its row, by mouse or by the arrow keys alike.
  // Not while the results change, when the highlight moves off a row that left.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
    if (index.isValid() && !results_->replacingRows()) chooseRow(index.row());
  });
  // After the model took the new results.
  connect(&model_.search(), &MeetingSearch::searchGroupsChanged, this, &SearchResultsView::highlightSelectedHit);
}

void SearchResultsView::highlightSelectedHit() {
  const int row = selectedHitID_ ? results_->rowOfHit(*selectedHitID_) : -1;
  if (row >= 0) {
    setCurrentIndex(results_->index(row));
  } else {
    selectionModel()->clear();
  }
}

void SearchResultsView::clearHitSelection() {
  selectedHitID_.reset();
  clearSelection();
}

void SearchResultsView::chooseRow(int row) {
  if (row < 0 || row >= results_->rowCount()) return;
  const SearchHit* hit = results_->hit(row);
  if (!hit) {
    model_.selectMeeting(results_->group(row).meeting.id);
    return;
  }
  if (selectedHitID_ == hit->id) return;
  selectedHitID_ = hit->id;
  model_.search().setPendingScrollSegmentID(hit->id);
  model_.selectMeeting(hit->meetingID);
}

}  // namespace minutari::app
