#pragma once

#include "app/library/LibraryTypes.h"

#include <QAbstractListModel>

namespace minutari::app {

class LibraryModel;

// The library model's search results as one list: each meeting's header row followed by its hit rows.
class SearchResultsModel : public QAbstractListModel {
 public:
  enum Role {
    isHeaderRole = Qt::UserRole + 1,
    // The hit's segment; none on a header row.
    hitIDRole,
    meetingIDRole,
  };

  explicit SearchResultsModel(LibraryModel& library, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  const SearchResultGroup& group(int row) const;
  // None on a header row.
  const SearchHit* hit(int row) const;
  // The row of the hit with this segment id, or -1.
  int rowOfHit(int64_t hitID) const;
  const QStringList& terms() const;

 private:
  struct Row {
    qsizetype group = 0;
    // -1 for the header.
    qsizetype hit = -1;
  };
  void rebuild();

  LibraryModel& library_;
  QList<Row> rows_;
};

// What a group matched on: "· Title · Summary · Ann · 3 lines"; empty when it matched on nothing listed.
QString searchBadgeLine(const SearchResultGroup& group);

}  // namespace minutari::app
