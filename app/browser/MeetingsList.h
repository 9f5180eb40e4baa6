#pragma once

#include <QListView>

namespace minutari::app {

class LibraryModel;
class MeetingActions;
class MeetingListModel;

// The meetings of the current filter, several selectable at once. The selection and the library model's
// `selectedMeetingIDs` follow each other; choosing exactly one meeting shows it in the detail pane. Delete
// deletes the one selected meeting as its menu's Delete does.
class MeetingsList : public QListView {
 public:
  MeetingsList(LibraryModel& model, MeetingActions& actions, QWidget* parent = nullptr);

  MeetingListModel* meetings() const { return meetings_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showSelectionOfModel();
  void takeSelectionOfView();
  void showMenu(const QPoint& at);

  LibraryModel& model_;
  MeetingActions& actions_;
  MeetingListModel* meetings_;
  bool syncing_ = false;
};

}  // namespace minutari::app
