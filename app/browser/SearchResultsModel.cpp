#include "app/browser/SearchResultsModel.h"

#include "app/browser/BrowserTexts.h"
#include "app/browser/SearchHighlight.h"
#include "app/library/MeetingSearch.h"
#include "app/support/DateTexts.h"

namespace minutari::app {

std::pair<QString, qint64> SearchResultRowKeyOf::operator()(const SearchResultRow& row) const {
  return {row.group.meeting.id, row.hit < 0 ? -1 : row.group.snippets.at(row.hit).id};
}

SearchResultsModel::SearchResultsModel(MeetingSearch& search, QObject* parent)
    : KeyedListModel(parent), search_(search) {
  connect(&search_, &MeetingSearch::searchGroupsChanged, this, &SearchResultsModel::rebuild);
  rebuild();
}

void SearchResultsModel::rebuild() {
  QList<SearchResultRow> rows;
  for (const SearchResultGroup& group : search_.searchGroups()) {
    rows.append({group, -1});
    for (qsizetype hit = 0; hit < group.snippets.size(); ++hit) rows.append({group, hit});
  }
  replaceRows(std::move(rows));
}

const SearchResultGroup& SearchResultsModel::group(int row) const { return rows().at(row).group; }

const SearchHit* SearchResultsModel::hit(int row) const {
  const SearchResultRow& at = rows().at(row);
  return at.hit < 0 ? nullptr : &at.group.snippets.at(at.hit);
}

int SearchResultsModel::rowOfHit(int64_t hitID) const {
  for (int row = 0; row < rows().size(); ++row) {
    if (const SearchHit* found = hit(row); found && found->id == hitID) return row;
  }
  return -1;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows().size()) return {};
  const SearchHit* found = hit(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return found ? found->snippet : group(index.row()).meeting.displayTitle();
    // What the row shows, read as one: the delegate draws the match markers as highlights, never as text.
    case Qt::AccessibleTextRole:
      return found ? spokenHit(*found) : spokenHeader(group(index.row()));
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

QString SearchResultsModel::spokenHeader(const SearchResultGroup& group) {
  const QStringList badges = searchBadges(group);
  const QString reason = badges.isEmpty() ? QString() : QStringLiteral("matched in ") + badges.join(QStringLiteral(", "));
  return browser::spokenRow({group.meeting.displayTitle(), mediumDateShortTime(group.meeting.startedAt), reason});
}

QString SearchResultsModel::spokenHit(const SearchHit& hit) {
  return browser::spokenRow({SearchHighlight::snippet(hit.snippet).text, hit.speaker, browser::positionText(hit.startMs),
                             hit.bySemantic ? QStringLiteral("matched by meaning") : QString()});
}

QStringList searchBadges(const SearchResultGroup& group) {
  QStringList badges;
  if (group.matchedTitle) badges.append(QStringLiteral("Title"));
  if (group.matchedSummary) badges.append(QStringLiteral("Summary"));
  badges.append(group.matchedSpeakers);
  if (group.snippets.size() == 1) {
    badges.append(QStringLiteral("1 line"));
  } else if (group.snippets.size() > 1) {
    badges.append(QStringLiteral("%1 lines").arg(group.snippets.size()));
  }
  return badges;
}

QString searchBadgeLine(const SearchResultGroup& group) {
  const QStringList badges = searchBadges(group);
  return badges.isEmpty() ? QString() : QStringLiteral("· ") + badges.join(QStringLiteral(" · "));
}

}  // namespace minutari::app
