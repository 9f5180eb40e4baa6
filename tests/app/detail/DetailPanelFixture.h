#pragma once

// A library model over the stand-in core with one listed meeting selected, for the detail pane's panels.

#include "tests/app/library/LibraryModelFixture.h"

#include <QCoreApplication>
#include <QWidget>

namespace minutari::app::test {

inline MeetingFfi listedMeeting(const char* id, const char* status, const char* windowPath = "") {
  MeetingFfi meeting = doneMeeting(id, "Weekly sync");
  meeting.status = status;
  meeting.window_path = windowPath;
  meeting.started_at = 1765000000;
  return meeting;
}

// The arguments of every call of `function`, in call order.
inline std::vector<std::vector<std::string>> argumentsOf(const fake::FakeCore& core, const char* function) {
  std::vector<std::vector<std::string>> found;
  for (const auto& call : core.calls()) {
    if (call.function == function) found.push_back(call.arguments);
  }
  return found;
}

class DetailPanelTest : public LibraryModelTest {
 protected:
  // Lists `meeting` among meetings of every status and selects it, its details as the core answers now.
  void select(const MeetingFfi& meeting) {
    core_.addMeeting(meeting);
    model_->list().setShowAllStatuses(true);
    model_->refreshMeetings();
    model_->selectMeeting(QString::fromStdString(meeting.id));
    settle();
  }

  // Lets the model's reads land and the panels redraw.
  static void settle() {
    settleBackgroundReads();
    QCoreApplication::processEvents();
  }

  static bool shown(const QWidget* widget, const QWidget& within) { return widget != nullptr && widget->isVisibleTo(&within); }
};

}  // namespace minutari::app::test
