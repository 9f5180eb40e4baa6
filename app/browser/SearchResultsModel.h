#pragma once

#include "app/browser/KeyedListModel.h"
#include "app/library/LibraryTypes.h"

#include <utility>

namespace minutari::app {

class MeetingSearch;

// A row of the search results: a meeting's header, or one of its hits.
struct SearchResultRow {
  SearchResultGroup group;
  // -1 for the header.
  qsizetype hit = -1;

  bool operator==(const SearchResultRow&) const = default;
};

// The meeting, and the hit's segment or -1 for the header.
struct SearchResultRowKeyOf {
  std::pair<QString, qint64> operator()(const SearchResultRow& row) const;
};

// The library search's results as one list: each meeting's header row followed by its hit rows.
class SearchResultsModel : public KeyedListModel<SearchResultRow, SearchResultRowKeyOf> {
 public:
  enum Role {
    isHeaderRole = Qt::UserRole + 1,
    // The hit's segment; none on a header row.
    hitIDRole,
    meetingIDRole,
  };

  explicit SearchResultsModel(MeetingSearch& search, QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  const SearchResultGroup& group(int row) const;
  // None on a header row.
  const SearchHit* hit(int row) const;
  // The row of the hit with this segment id, or -1.
  int rowOfHit(int64_t hitID) const;

 private:
  static QString spokenHeader(const SearchResultGroup& group);
  static QString spokenHit(const SearchHit& hit);
  void rebuild();

  MeetingSearch& search_;
};

// What a group matched on: "Title", "Summary", each speaker, then how many lines; none when it matched on
// nothing listed.
QStringList searchBadges(const SearchResultGroup& group);
// The same as the row shows it: "· Title · Summary · Ann · 3 lines"; empty when it matched on nothing listed.
QString searchBadgeLine(const SearchResultGroup& group);

}  // namespace minutari::app
