#pragma once

#include "app/browser/KeyedListModel.h"
#include "app/library/LibraryTypes.h"

namespace minutari::app {

class MeetingList;

struct MeetingIDOf {
  QString operator()(const Meeting& meeting) const { return meeting.id; }
};

// The meetings of the library model's list as rows; a row drags its meeting identifier as plain text,
// one line per dragged row.
class MeetingListModel : public KeyedListModel<Meeting, MeetingIDOf> {
 public:
  enum Role {
    idRole = Qt::UserRole + 1,
    durationRole,
    // The start, and the application when there is one: "3 Mar 2026, 10:00 · Zoom".
    detailRole,
    // Empty for "done".
    statusRole,
    statusColorRole,
  };

  explicit MeetingListModel(const MeetingList& list, QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  // Copy only: a moved drag would have the view remove the rows itself.
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
};

}  // namespace minutari::app
