#pragma once

#include "app/library/LibraryTypes.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

namespace minutari::app {

class ClampedLabel;
class LibraryModel;

// The shown meeting's title with a pencil that turns it into an editor in place. Saving sends the trimmed
// title when it differs from the current one; cancelling, Escape and selecting another meeting drop the
// edit.
class TitleRow : public QWidget {
  Q_OBJECT

 public:
  explicit TitleRow(LibraryModel& model, QWidget* parent = nullptr);

  void setMeeting(const Meeting& meeting);
  void beginEdit();
  void commit();
  void cancel();

  bool isEditing() const;
  ClampedLabel* title() const { return title_; }
  QToolButton* editButton() const { return edit_; }
  QLineEdit* field() const { return field_; }
  QToolButton* saveButton() const { return save_; }
  QToolButton* cancelButton() const { return cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The title as stored, else what the meeting shows in its place.
  QString currentTitle() const;
  void endEdit();
  void refresh();

  LibraryModel& model_;
  Meeting meeting_;
  std::optional<QString> editingMeetingID_;
  ClampedLabel* title_;
  QToolButton* edit_;
  QLineEdit* field_;
  QToolButton* save_;
  QToolButton* cancel_;
};

}  // namespace minutari::app
