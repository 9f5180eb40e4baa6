#pragma once

#include <QAbstractListModel>

namespace minutari::app {

class LibraryModel;

// The meetings of the library model's list as rows; a row drags its meeting identifier as plain text,
// one line per dragged row.
class MeetingListModel : public QAbstractListModel {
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

  explicit MeetingListModel(LibraryModel& library, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  // Copy only: a moved drag would have the view remove the rows itself.
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

 private:
  LibraryModel& library_;
};

}  // namespace minutari::app
