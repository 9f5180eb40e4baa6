#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <type_traits>

namespace minutari::app {

// An item model whose rows under a parent are a copy of a list, each row with a key that stays the same while
// the row is listed. A new list becomes the narrowest changes that lead to it: the rows that left are removed,
// the remaining ones take the new order in one layout change whose persistent indexes follow their rows, new
// rows are inserted and rows whose values differ are announced as changed. Views keep their selection, current
// row and scroll position. `KeyOf` maps a row to its key; `Row` compares with ==. `Base` is the Qt model the
// rows are shown by: a list, or a tree whose parents each hold such a list.
template <class Row, class KeyOf, class Base>
class KeyedRowsModel : public Base {
 public:
  explicit KeyedRowsModel(QObject* parent = nullptr) : Base(parent) {}

  // True while a new list is being applied: a view's selection and current row move with the rows then, which
  // is no choice of the user's.
  bool replacingRows() const { return replacing_; }

 protected:
  using Key = std::remove_cvref_t<std::invoke_result_t<KeyOf, const Row&>>;

  // Turns `rows`, the rows the model shows under `parent` (invalid for the top level), into `next`.
  void replaceRows(QList<Row>& rows, const QModelIndex& parent, QList<Row> next) {
    const QScopedValueRollback replacing(replacing_, true);
    QHash<Key, qsizetype> nextRows;
    for (qsizetype row = 0; row < next.size(); ++row) nextRows.insert(keyOf(next[row]), row);
    if (nextRows.size() != next.size()) {
      // Two rows with one key cannot be told apart; start over rather than guess.
      this->beginResetModel();
      rows = std::move(next);
      this->endResetModel();
      return;
    }
    removeRowsMissingFrom(rows, parent, nextRows);
    orderAs(rows, parent, nextRows);
    insertAndUpdate(rows, parent, next);
  }

  // Every row under `parent` is drawn anew, for a change that the rows' values do not show.
  void announceEveryRowChanged(const QList<Row>& rows, const QModelIndex& parent) {
    if (!rows.isEmpty()) Q_EMIT this->dataChanged(at(0, parent), at(rows.size() - 1, parent));
  }

 private:
  static Key keyOf(const Row& row) { return KeyOf{}(row); }
  QModelIndex at(qsizetype row, const QModelIndex& parent, int column = 0) const {
    return this->index(int(row), column, parent);
  }

  void removeRowsMissingFrom(QList<Row>& rows, const QModelIndex& parent, const QHash<Key, qsizetype>& nextRows) {
    for (qsizetype end = rows.size(); end > 0;) {
      if (nextRows.contains(keyOf(rows[end - 1]))) {
        --end;
        continue;
      }
      qsizetype first = end - 1;
      while (first > 0 && !nextRows.contains(keyOf(rows[first - 1]))) --first;
      this->beginRemoveRows(parent, int(first), int(end - 1));
      rows.remove(first, end - first);
      this->endRemoveRows();
      end = first;
    }
  }

  void orderAs(QList<Row>& rows, const QModelIndex& parent, const QHash<Key, qsizetype>& nextRows) {
    const auto position = [&](const Row& row) { return nextRows.value(keyOf(row)); };
    if (std::ranges::is_sorted(rows, {}, position)) return;
    const QList<QPersistentModelIndex> moved =
        parent.isValid() ? QList<QPersistentModelIndex>{parent} : QList<QPersistentModelIndex>{};
    Q_EMIT this->layoutAboutToBeChanged(moved, QAbstractItemModel::VerticalSortHint);
    QModelIndexList before;
    for (const QModelIndex& index : this->persistentIndexList()) {
      if (index.parent() == parent) before.append(index);
    }
    QList<Key> keysBefore;
    for (const QModelIndex& index : before) keysBefore.append(keyOf(rows[index.row()]));
    std::ranges::sort(rows, {}, position);
    QHash<Key, qsizetype> rowAfter;
    for (qsizetype row = 0; row < rows.size(); ++row) rowAfter.insert(keyOf(rows[row]), row);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) after.append(at(rowAfter.value(keysBefore[i]), parent, before[i].column()));
    this->changePersistentIndexList(before, after);
    Q_EMIT this->layoutChanged(moved, QAbstractItemModel::VerticalSortHint);
  }

  // The rows left are those of `next`, in its order: what is missing is inserted where it belongs.
  void insertAndUpdate(QList<Row>& rows, const QModelIndex& parent, const QList<Row>& next) {
    QSet<Key> kept;
    for (const Row& row : rows) kept.insert(keyOf(row));
    for (qsizetype row = 0; row < next.size();) {
      if (kept.contains(keyOf(next[row]))) {
        row = updateRun(rows, parent, next, row);
        continue;
      }
      qsizetype end = row + 1;
      while (end < next.size() && !kept.contains(keyOf(next[end]))) ++end;
      this->beginInsertRows(parent, int(row), int(end - 1));
      for (qsizetype added = row; added < end; ++added) rows.insert(added, next[added]);
      this->endInsertRows();
      row = end;
    }
  }

  // Takes the values of the kept rows from `first` on up to the next row that is new or unchanged after a changed
  // run, announcing each run of changed rows at once; the row after the last one looked at.
  qsizetype updateRun(QList<Row>& rows, const QModelIndex& parent, const QList<Row>& next, qsizetype first) {
    if (rows[first] == next[first]) return first + 1;
    qsizetype end = first;
    while (end < next.size() && end < rows.size() && keyOf(rows[end]) == keyOf(next[end]) &&
           !(rows[end] == next[end])) {
      rows[end] = next[end];
      ++end;
    }
    Q_EMIT this->dataChanged(at(first, parent), at(end - 1, parent));
    return end;
  }

  bool replacing_ = false;
};

// A list model over a copy of its rows, kept as `KeyedRowsModel` keeps the rows of one parent.
template <class Row, class KeyOf>
class KeyedListModel : public KeyedRowsModel<Row, KeyOf, QAbstractListModel> {
  using Keyed = KeyedRowsModel<Row, KeyOf, QAbstractListModel>;

 public:
  explicit KeyedListModel(QObject* parent = nullptr) : Keyed(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

 protected:
  const QList<Row>& rows() const { return rows_; }
  void replaceRows(QList<Row> next) { Keyed::replaceRows(rows_, {}, std::move(next)); }
  void announceEveryRowChanged() { Keyed::announceEveryRowChanged(rows_, {}); }

 private:
  QList<Row> rows_;
};

}  // namespace minutari::app
