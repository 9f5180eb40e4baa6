#include "app/browser/MeetingsList.h"

#include "app/browser/MeetingActions.h"
#include "app/browser/MeetingListModel.h"
#include "app/browser/MeetingRowDelegate.h"
#include "app/library/LibraryModel.h"

#include <QKeyEvent>
#include <QMenu>

namespace minutari::app {

MeetingsList::MeetingsList(LibraryModel& model, MeetingActions& actions, QWidget* parent)
    : QListView(parent), model_(model), actions_(actions), meetings_(new MeetingListModel(model.list(), this)) {
  setObjectName(QStringLiteral("meetingsList"));
  setAccessibleName(QStringLiteral("Meetings"));
  setModel(meetings_);
  setItemDelegate(new MeetingRowDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &MeetingsList::showMenu);
  // After the model took the new list: a row just listed may be one the library has selected.
  connect(&model_.list(), &MeetingList::meetingsChanged, this, &MeetingsList::showSelectionOfModel);
  connect(&model_.list(), &MeetingList::selectedMeetingIDsChanged, this, &MeetingsList::showSelectionOfModel);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &MeetingsList::takeSelectionOfView);
  // A change of the set from anywhere: one meeting other than the shown one is shown.
  connect(&model_.list(), &MeetingList::selectedMeetingIDsChanged, this, [this] {
    const QSet<QString>& ids = model_.list().selectedMeetingIDs();
    if (ids.size() == 1 && model_.list().selectedMeetingID() != *ids.cbegin()) model_.selectMeeting(*ids.cbegin());
  });
  showSelectionOfModel();
}

void MeetingsList::showSelectionOfModel() {
  if (syncing_) return;
  syncing_ = true;
  const QSet<QString>& ids = model_.list().selectedMeetingIDs();
  QItemSelection selection;
  for (int row = 0; row < meetings_->rowCount(); ++row) {
    const QModelIndex index = meetings_->index(row);
    if (ids.contains(index.data(MeetingListModel::idRole).toString())) selection.select(index, index);
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
}

void MeetingsList::takeSelectionOfView() {
  if (syncing_ || meetings_->replacingRows()) return;
  syncing_ = true;
  QSet<QString> ids;
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
    ids.insert(index.data(MeetingListModel::idRole).toString());
  }
  model_.list().setSelectedMeetingIDs(std::move(ids));
  syncing_ = false;
}

void MeetingsList::keyPressEvent(QKeyEvent* event) {
  if (!event->matches(QKeySequence::Delete) && event->key() != Qt::Key_Delete) {
    QListView::keyPressEvent(event);
    return;
  }
  // The undo keeps one removal at a time, so the key acts on one meeting; with several selected it does
  // nothing rather than delete only some of them.
  const QSet<QString>& ids = model_.list().selectedMeetingIDs();
  if (ids.size() == 1) {
    if (const auto meeting = model_.meeting(*ids.cbegin())) actions_.deleteMeeting(*meeting);
  }
  event->accept();
}

void MeetingsList::showMenu(const QPoint& at) {
  const QModelIndex index = indexAt(at);
  if (!index.isValid()) return;
  const auto meeting = model_.meeting(index.data(MeetingListModel::idRole).toString());
  if (!meeting) return;
  actions_.menu(*meeting)->exec(viewport()->mapToGlobal(at));
}

}  // namespace minutari::app
