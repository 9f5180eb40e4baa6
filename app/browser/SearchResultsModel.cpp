#include "app/browser/SearchResultsModel.h"

#include "app/library/LibraryModel.h"

namespace minutari::app {

SearchResultsModel::SearchResultsModel(LibraryModel& library, QObject* parent)
    : QAbstractListModel(parent), library_(library) {
  connect(&library_.search(), &MeetingSearch::searchGroupsChanged, this, &SearchResultsModel::rebuild);
  connect(&library_.search(), &MeetingSearch::highlightTermsChanged, this, &SearchResultsModel::rebuild);
  rebuild();
}

void SearchResultsModel::rebuild() {
  beginResetModel();
  rows_.clear();
  const QList<SearchResultGroup>& groups = library_.search().searchGroups();
  for (qsizetype g = 0; g < groups.size(); ++g) {
    rows_.append({g, -1});
    for (qsizetype h = 0; h < groups[g].snippets.size(); ++h) rows_.append({g, h});
  }
  endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

const SearchResultGroup& SearchResultsModel::group(int row) const {
  return library_.search().searchGroups().at(rows_.at(row).group);
}

const SearchHit* SearchResultsModel::hit(int row) const {
  const Row& at = rows_.at(row);
  return at.hit < 0 ? nullptr : &library_.search().searchGroups().at(at.group).snippets.at(at.hit);
}

int SearchResultsModel::rowOfHit(int64_t hitID) const {
  for (int row = 0; row < rows_.size(); ++row) {
    if (const SearchHit* found = hit(row); found && found->id == hitID) return row;
  }
  return -1;
}

const QStringList& SearchResultsModel::terms() const { return library_.search().highlightTerms(); }

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const SearchHit* found = hit(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return found ? found->snippet : group(index.row()).meeting.displayTitle();
    case isHeaderRole:
      return found == nullptr;
    case hitIDRole:
      return found ? QVariant::fromValue<qint64>(found->id) : QVariant();
    case meetingIDRole:
      return group(index.row()).meeting.id;
    default:
      return {};
  }
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | (hit(index.row()) ? Qt::ItemIsSelectable : Qt::NoItemFlags);
}

QString searchBadgeLine(const SearchResultGroup& group) {
  QStringList badges;
  if (group.matchedTitle) badges.append(QStringLiteral("Title"));
  if (group.matchedSummary) badges.append(QStringLiteral("Summary"));
  badges.append(group.matchedSpeakers);
  if (group.snippets.size() == 1) {
    badges.append(QStringLiteral("1 line"));
  } else if (group.snippets.size() > 1) {
    badges.append(QStringLiteral("%1 lines").arg(group.snippets.size()));
  }
  return badges.isEmpty() ? QString() : QStringLiteral("· ") + badges.join(QStringLiteral(" · "));
}

}  // namespace minutari::app
