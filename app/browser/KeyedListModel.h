#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <type_traits>

namespace minutari::app {

// A list model over a copy of its rows, each with a key that stays the same while the row is listed. A new
// list becomes the narrowest changes that lead to it: the rows that left are removed, the remaining ones take
// the new order in one layout change whose persistent indexes follow their rows, new rows are inserted and rows
// whose values differ are announced as changed. Views keep their selection, current row and scroll position.
// `KeyOf` maps a row to its key; `Row` compares with ==.
template <class Row, class KeyOf>
class KeyedListModel : public QAbstractListModel {
 public:
  explicit KeyedListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  // True while a new list is being applied: a view's selection and current row move with the rows then, which
  // is no choice of the user's.
  bool replacingRows() const { return replacing_; }

 protected:
  using Key = std::invoke_result_t<KeyOf, const Row&>;

  const QList<Row>& rows() const { return rows_; }

  void replaceRows(QList<Row> next) {
    const QScopedValueRollback replacing(replacing_, true);
    QHash<Key, qsizetype> nextRows;
    for (qsizetype row = 0; row < next.size(); ++row) nextRows.insert(keyOf(next[row]), row);
    if (nextRows.size() != next.size()) {
      // Two rows with one key cannot be told apart; start over rather than guess.
      beginResetModel();
      rows_ = std::move(next);
      endResetModel();
      return;
    }
    removeRowsMissingFrom(nextRows);
    orderAs(nextRows);
    insertAndUpdate(next);
  }

  // Every row is drawn anew, for a change that the rows' values do not show.
  void announceEveryRowChanged() {
    if (!rows_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1));
  }

 private:
  static Key keyOf(const Row& row) { return KeyOf{}(row); }

  void removeRowsMissingFrom(const QHash<Key, qsizetype>& nextRows) {
    for (qsizetype end = rows_.size(); end > 0;) {
      if (nextRows.contains(keyOf(rows_[end - 1]))) {
        --end;
        continue;
      }
      qsizetype first = end - 1;
      while (first > 0 && !nextRows.contains(keyOf(rows_[first - 1]))) --first;
      beginRemoveRows({}, int(first), int(end - 1));
      rows_.remove(first, end - first);
      endRemoveRows();
      end = first;
    }
  }

  void orderAs(const QHash<Key, qsizetype>& nextRows) {
    const auto position = [&](const Row& row) { return nextRows.value(keyOf(row)); };
    if (std::ranges::is_sorted(rows_, {}, position)) return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<Key> keysBefore;
    for (const QModelIndex& index : before) keysBefore.append(keyOf(rows_[index.row()]));
    std::ranges::sort(rows_, {}, position);
    QHash<Key, int> rowAfter;
    for (int row = 0; row < rows_.size(); ++row) rowAfter.insert(keyOf(rows_[row]), row);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) after.append(index(rowAfter.value(keysBefore[i]), before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

  // The rows left are those of `next`, in its order: what is missing is inserted where it belongs.
  void insertAndUpdate(const QList<Row>& next) {
    QSet<Key> kept;
    for (const Row& row : rows_) kept.insert(keyOf(row));
    for (qsizetype at = 0; at < next.size();) {
      if (kept.contains(keyOf(next[at]))) {
        at = updateRun(next, at);
        continue;
      }
      qsizetype end = at + 1;
      while (end < next.size() && !kept.contains(keyOf(next[end]))) ++end;
      beginInsertRows({}, int(at), int(end - 1));
      for (qsizetype row = at; row < end; ++row) rows_.insert(row, next[row]);
      endInsertRows();
      at = end;
    }
  }

  // Takes the values of the kept rows from `at` on up to the next row that is new or unchanged after a changed
  // run, announcing each run of changed rows at once; the row after the last one looked at.
  qsizetype updateRun(const QList<Row>& next, qsizetype at) {
    if (rows_[at] == next[at]) return at + 1;
    qsizetype end = at;
    while (end < next.size() && end < rows_.size() && keyOf(rows_[end]) == keyOf(next[end]) &&
           !(rows_[end] == next[end])) {
      rows_[end] = next[end];
      ++end;
    }
    Q_EMIT dataChanged(index(int(at)), index(int(end - 1)));
    return end;
  }

  QList<Row> rows_;
  bool replacing_ = false;
};

}  // namespace minutari::app
