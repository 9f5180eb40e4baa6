#include "app/detail/ActionPointsPanel.h"

#include "app/detail/PanelStyle.h"
#include "app/library/MeetingList.h"
#include "app/library/SelectedMeeting.h"
#include "app/platform/symbols/Symbols.h"
#include "app/support/Logging.h"
#include "app/support/MenuButton.h"
#include "app/support/MenuText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace minutari::app {

QString remindersMenuLabel(const RemindersExporter::ListChoice& list) {
  QString label = list.title;
  if (!list.sourceTitle.isEmpty()) label += QStringLiteral(" \u2014 ") + list.sourceTitle;
  if (list.isDefault) label += QStringLiteral(" (default)");
  return label;
}

QList<RemindersMenuItem> remindersMenuItems(RemindersExporter::Access access,
                                            const QList<RemindersExporter::ListChoice>& lists) {
  using Kind = RemindersMenuItem::Kind;
  if (access == RemindersExporter::Access::denied) {
    return {{Kind::openSettings, QStringLiteral("Open System Settings\u2026"), {}, false}};
  }
  if (lists.isEmpty()) return {{Kind::grantAccess, QStringLiteral("Grant access to task lists\u2026"), {}, true}};
  QList<RemindersMenuItem> items;
  for (const auto& list : lists) items.append({Kind::sendToList, remindersMenuLabel(list), list.id, true});
  return items;
}

ActionPointsPanel::ActionPointsPanel(const MeetingList& list, SelectedMeeting& selected, MeetingLookup meeting,
                                     RemindersExporter& reminders, QWidget* parent)
    : QWidget(parent), list_(list), selected_(selected), meeting_(std::move(meeting)), reminders_(reminders) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);
  stack->addWidget(plainLabel(QStringLiteral("Action points"), TextStyle::caption, QFont::Bold, secondaryColor(*this)));
  rows_ = new QVBoxLayout;
  rows_->setSpacing(6);
  stack->addLayout(rows_);
  coalesced_.follow(selected, {&SelectedMeeting::selectedMeetingActionPointsChanged});
  coalesced_.follow(list, {&MeetingList::selectedMeetingIDChanged});
  coalesced_.follow(reminders, {&RemindersExporter::accessChanged, &RemindersExporter::listsChanged});
  coalesced_.schedule();
}

void ActionPointsPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (hasUnsentPoints()) reachOutToReminders();
}

bool ActionPointsPanel::hasUnsentPoints() const {
  return std::ranges::any_of(selected_.selectedMeetingActionPoints(),
                             [](const ActionPoint& point) { return point.reminderID.isEmpty(); });
}

void ActionPointsPanel::refresh() {
  // The rows are made again; a control that had the focus gives it to its like in its point's new row, so that
  // "Mark as done" leaves the focus on the point it marked.
  QWidget* focused = focusWidget();
  const bool keepFocus = focused != nullptr && focused->hasFocus() && focused->parentWidget() != nullptr &&
                         isAncestorOf(focused);
  const QString focusedRow = keepFocus ? focused->parentWidget()->objectName() : QString();
  const QString focusedControl = keepFocus ? focused->objectName() : QString();
  clearLayout(rows_);
  const QList<ActionPoint>& points = selected_.selectedMeetingActionPoints();
  setVisible(!points.isEmpty());
  for (const ActionPoint& point : points) {
    QWidget* row = makeRow(point);
    rows_->addWidget(row);
    if (row->objectName() != focusedRow) continue;
    if (auto* control = row->findChild<QWidget*>(focusedControl, Qt::FindDirectChildrenOnly)) {
      // Once the new row shows, which its layout does on the next turn of the event loop.
      QTimer::singleShot(0, control, [control] { control->setFocus(Qt::OtherFocusReason); });
    }
  }
  // A meeting with unsent action points coming into view asks for access as soon as it is shown.
  if (shownMeetingID_ != list_.selectedMeetingID()) {
    shownMeetingID_ = list_.selectedMeetingID();
    if (isVisible() && hasUnsentPoints()) reachOutToReminders();
  }
}

QWidget* ActionPointsPanel::makeRow(const ActionPoint& point) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("actionPoint-%1").arg(point.id));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  line->setSpacing(8);
  line->setAlignment(Qt::AlignTop);

  auto* done = new QToolButton;
  done->setObjectName(QStringLiteral("done"));
  // Each row's button says which action point it marks: a screen reader lists the buttons without their rows.
  done->setAccessibleName((point.done ? QStringLiteral("Mark as not done: ") : QStringLiteral("Mark as done: ")) +
                          point.text);
  done->setAutoRaise(true);
  done->setCheckable(false);
  done->setIcon(point.done ? symbols::icon(QStringLiteral("checkmark.circle.fill"), systemGreen())
                           : symbols::icon(QStringLiteral("circle"), secondaryColor(*this)));
  connect(done, &QToolButton::clicked, this, [this, point] { selected_.toggleActionPointDone(point); });
  line->addWidget(done, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* text = plainLabel(point.text, TextStyle::callout, QFont::Normal,
                            point.done ? std::optional(secondaryColor(*this)) : std::nullopt);
  text->setObjectName(QStringLiteral("text"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont font = text->font();
  font.setStrikeOut(point.done);
  text->setFont(font);
  texts->addWidget(text);
  if (!point.assignee.isEmpty()) {
    auto* assignee = new CapsuleLabel(point.assignee, 6, 1);
    assignee->setObjectName(QStringLiteral("assignee"));
    assignee->setFont(styledFont(*assignee, TextStyle::caption2));
    texts->addWidget(assignee, 0, Qt::AlignLeft);
  }
  line->addLayout(texts, 1);
  line->addSpacing(6);

  if (!point.reminderID.isEmpty()) {
    auto* sent = new QWidget;
    sent->setObjectName(QStringLiteral("inReminders"));
    auto* sentLine = new QHBoxLayout(sent);
    sentLine->setContentsMargins(0, 0, 0, 0);
    sentLine->setSpacing(4);
    sentLine->addWidget(symbolLabel(QStringLiteral("checkmark.seal.fill"), systemGreen(), TextStyle::caption2));
    sentLine->addWidget(plainLabel(QStringLiteral("In Tasks"), TextStyle::caption2, QFont::Normal, systemGreen()));
    line->addWidget(sent, 0, Qt::AlignTop);
  } else {
    line->addWidget(makeRemindersMenu(point), 0, Qt::AlignTop);
  }
  return row;
}

QWidget* ActionPointsPanel::makeRemindersMenu(const ActionPoint& point) {
  auto* button = new QToolButton;
  button->setObjectName(QStringLiteral("sendToReminders"));
  button->setText(QStringLiteral("Send to Tasks"));
  button->setIcon(symbols::icon(QStringLiteral("list.bullet.rectangle"), palette().color(QPalette::ButtonText)));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setFont(styledFont(*button, TextStyle::caption));
  button->setEnabled(!sending_.contains(point.id));
  auto* menu = new QMenu(button);
  for (const RemindersMenuItem& item : remindersMenuItems(reminders_.access(), reminders_.lists())) {
    QAction* action = menu->addAction(shownAsWritten(item.title));
    action->setEnabled(item.enabled);
    switch (item.kind) {
      case RemindersMenuItem::Kind::openSettings: break;
      case RemindersMenuItem::Kind::grantAccess:
        connect(action, &QAction::triggered, this, [this] { reminders_.requestAccessIfNeeded([](bool) {}); });
        break;
      case RemindersMenuItem::Kind::sendToList:
        connect(action, &QAction::triggered, this, [this, point, listID = item.listID] { sendToReminders(point, listID); });
        break;
    }
  }
  connect(menu, &QMenu::aboutToShow, this, &ActionPointsPanel::reachOutToReminders);
  openMenuOnClick(*button, menu);
  return button;
}

void ActionPointsPanel::reachOutToReminders() {
  switch (reminders_.access()) {
    case RemindersExporter::Access::authorized: reminders_.refreshLists(); break;
    case RemindersExporter::Access::unknown: reminders_.requestAccessIfNeeded([](bool) {}); break;
    case RemindersExporter::Access::denied: break;
  }
}

void ActionPointsPanel::sendToReminders(const ActionPoint& point, const QString& listID) {
  if (sending_.contains(point.id)) return;
  const auto meeting = list_.selectedMeetingID() ? meeting_(*list_.selectedMeetingID()) : std::nullopt;
  const QString title = meeting ? meeting->displayTitle() : QStringLiteral("Meeting");
  sending_.insert(point.id);
  coalesced_.schedule();
  reminders_.exportReminder(point.text, title, point.assignee, listID,
                            [panel = QPointer(this), selected = QPointer(&selected_),
                             point](const std::expected<QString, RemindersExporter::Error>& exported) {
                              if (exported && selected) selected->attachReminderID(*exported, point);
                              if (!exported) {
                                qCWarning(lcRemindersExporter).noquote()
                                    << QStringLiteral("Send to Reminders failed: %1").arg(exported.error().message);
                              }
                              if (panel) {
                                panel->sending_.remove(point.id);
                                panel->coalesced_.schedule();
                              }
                            });
}

}  // namespace minutari::app
