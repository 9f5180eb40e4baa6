#pragma once

// A library model over the stand-in core, with helpers to script a meeting's details and to hold a read
// of the core until the test lets it go.

#include "app/library/LibraryModel.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace minutari::app::test {

// A gate a core read waits at until the test opens it.
class Gate {
 public:
  void wait() const { opened_.wait(); }
  void open() { promise_.set_value(); }

 private:
  std::promise<void> promise_;
  std::shared_future<void> opened_ = promise_.get_future().share();
};

// A finished meeting as the core lists it.
inline MeetingFfi doneMeeting(const char* id, const char* title = "") {
  MeetingFfi meeting;
  meeting.id = id;
  meeting.title = title;
  meeting.status = "done";
  return meeting;
}

// Details of a meeting that name the meeting, so a test sees whose load was applied.
inline void scriptMeetingDetails(fake::FakeCore& core) {
  auto& h = core.handlers();
  h.library_list_segments = [](const std::string& id) {
    return std::vector<SegmentFfi>{{1, id, 0, 1000, "Speaker 1", id + " says hello"}};
  };
  h.library_list_tags_for_meeting = [](const std::string& id) { return std::vector<TagFfi>{{1, id + "-tag"}}; };
  h.library_get_meeting = [](const std::string& id) -> std::optional<MeetingFfi> {
    MeetingFfi row;
    row.id = id;
    row.status = "done";
    row.summary = "summary of " + id;
    row.summary_source = "local";
    return row;
  };
  h.library_list_action_points = [](const std::string& id) {
    return std::vector<ActionPointFfi>{{1, id, "follow up " + id, "", false, ""}};
  };
  h.library_list_speaker_suggestions = [](const std::string& id) {
    return std::vector<SpeakerSuggestionFfi>{{1, id, "Speaker 1", "Ann of " + id, 0.9F, ""}};
  };
  h.library_list_category_suggestions = [](const std::string& id) {
    return std::vector<CategorySuggestionFfi>{{1, id, "tag", 0, id + "-topic", 0.5F}};
  };
  h.library_list_bookmarks_for_meeting = [](const std::string& id) {
    return std::vector<BookmarkFfi>{{1, id, 1, 0, -1, -1, "", "quote of " + id, "", 0, 0, ""}};
  };
  h.library_meeting_participants = [](const std::string& id) { return "Ann of " + id + "\nBob"; };
}

// The names of the watched signals of a model, in the order they were emitted.
class SignalLog {
 public:
  using Signal = void (SelectedMeeting::*)();
  SignalLog(SelectedMeeting& selected, std::initializer_list<std::pair<const char*, Signal>> watched) {
    for (const auto& [name, signal] : watched) {
      QObject::connect(&selected, signal, &selected, [this, name = std::string(name)] { names.push_back(name); });
    }
  }
  std::vector<std::string> names;
};

// Lets every read started on the pool end and its result arrive.
inline void settleBackgroundReads() {
  for (int round = 0; round < 3; ++round) {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }
}

class LibraryModelTest : public ::testing::Test {
 protected:
  // The model ends after the members of the fixtures built on this one: a view of it made there goes first,
  // with whatever it still had scheduled, rather than running that on a model already gone.
  ~LibraryModelTest() override { endModel(); }

  // Ends the model and lets its last background reads land; for a fixture that undoes something after it.
  void endModel() {
    if (!model_) return;
    model_.reset();
    settleBackgroundReads();
    EXPECT_EQ(fake::FakeCore::liveHandles(), 0U) << "handles left unreleased";
  }

  fake::FakeCore core_;
  std::unique_ptr<LibraryModel> model_ = std::make_unique<LibraryModel>();
};

}  // namespace minutari::app::test
