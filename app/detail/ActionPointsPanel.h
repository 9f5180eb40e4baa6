#pragma once

#include "app/library/LibraryTypes.h"
#include "app/library/MeetingLookup.h"
#include "app/library/RemindersExporter.h"
#include "app/shell/CoalescedRefresh.h"

#include <QSet>
#include <QWidget>

class QVBoxLayout;

namespace minutari::app {

class MeetingList;
class SelectedMeeting;

// What an item of a row's "Send to Reminders" menu does.
struct RemindersMenuItem {
  enum class Kind { openSettings, grantAccess, sendToList };
  Kind kind;
  QString title;
  QString listID;
  bool enabled = true;

  bool operator==(const RemindersMenuItem&) const = default;
};

// The list's title, its account and whether it is the default list, as the menu names it.
QString remindersMenuLabel(const RemindersExporter::ListChoice& list);
// The menu's items for the exporter's state. No settings page of the desktop grants access to the task
// lists, so the settings item is there to say why, but cannot be chosen.
QList<RemindersMenuItem> remindersMenuItems(RemindersExporter::Access access,
                                            const QList<RemindersExporter::ListChoice>& lists);

// The selected meeting's action points: each can be ticked off and sent to a task list once, under the
// title of the meeting `meeting` finds.
class ActionPointsPanel : public QWidget {
  Q_OBJECT

 public:
  ActionPointsPanel(const MeetingList& list, SelectedMeeting& selected, MeetingLookup meeting,
                    RemindersExporter& reminders, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  QWidget* makeRow(const ActionPoint& point);
  QWidget* makeRemindersMenu(const ActionPoint& point);
  // Asks for the lists again, or for access while it is still undecided.
  void reachOutToReminders();
  void sendToReminders(const ActionPoint& point, const QString& listID);
  bool hasUnsentPoints() const;

  const MeetingList& list_;
  SelectedMeeting& selected_;
  MeetingLookup meeting_;
  RemindersExporter& reminders_;
  QVBoxLayout* rows_;
  // Action points whose send is on its way; their menus wait for the answer.
  QSet<int64_t> sending_;
  std::optional<QString> shownMeetingID_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
};

}  // namespace minutari::app
