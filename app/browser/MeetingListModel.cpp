#include "app/browser/MeetingListModel.h"

#include "app/browser/BrowserTexts.h"
#include "app/library/LibraryReads.h"
#include "app/library/MeetingList.h"
#include "app/support/DateTexts.h"

#include <QApplication>
#include <QMimeData>

namespace minutari::app {

MeetingListModel::MeetingListModel(const MeetingList& list, QObject* parent) : KeyedListModel(parent) {
  connect(&list, &MeetingList::meetingsChanged, this, [this, &list] { replaceRows(list.meetings()); });
  replaceRows(list.meetings());
}

QVariant MeetingListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows().size()) return {};
  const Meeting& meeting = rows().at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return meeting.displayTitle();
    // What the row shows, read as one: many meetings share a title such as "Recording".
    // A recording kept whole whose transcription failed: the row is one to open again, for its Retry. The
    // meeting's own error is only why its recording ended early. Asked of the library when a screen reader
    // reads the row, so it says what the library holds now.
    case Qt::AccessibleTextRole: {
      const bool transcriptionFailed =
          meeting.status == QLatin1String("done") && !fetchTranscriptionFailure(meeting.id).isEmpty();
      return browser::spokenRow({meeting.displayTitle(), index.data(detailRole).toString(), meeting.durationFormatted(),
                                 index.data(statusRole).toString(),
                                 transcriptionFailed ? QStringLiteral("transcription failed") : QString()});
    }
    case idRole:
      return meeting.id;
    case durationRole:
      return meeting.durationFormatted();
    case detailRole: {
      QString detail = mediumDateShortTime(meeting.startedAt);
      if (!meeting.appName.isEmpty()) detail += QStringLiteral(" · ") + meeting.appName;
      return detail;
    }
    case statusRole:
      return meeting.status == QLatin1String("done") ? QString() : meeting.status;
    case statusColorRole:
      return browser::statusColor(meeting.status, QApplication::palette());
    default:
      return {};
  }
}

Qt::ItemFlags MeetingListModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags flags = QAbstractListModel::flags(index);
  return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList MeetingListModel::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData* MeetingListModel::mimeData(const QModelIndexList& indexes) const {
  QStringList ids;
  for (const QModelIndex& index : indexes) ids.append(index.data(idRole).toString());
  auto* data = new QMimeData;
  data->setText(ids.join(QLatin1Char('\n')));
  return data;
}

}  // namespace minutari::app
