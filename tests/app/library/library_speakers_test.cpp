// What follows a speaker rename and a reading of names from a meeting's video.
#include "app/library/VideoNameReading.h"
#include "app/support/AppEvents.h"
#include "tests/app/library/LibraryModelFixture.h"

#include <QSignalSpy>

#include <atomic>

namespace minutari::app {
namespace {

using test::Gate;
using test::settleBackgroundReads;

const QString A = QStringLiteral("A");
const QString B = QStringLiteral("B");

// A reader of names that answers when the test says so.
class HeldReading final : public VideoNameReading {
 public:
  void attribute(const QString& meetingID, const FilePath& videoPath, int baseline, int maxFrames, Done done) override {
    requests.append({meetingID, videoPath, baseline, maxFrames});
    pending = std::move(done);
  }
  void answer(std::optional<int> storedNames) { std::exchange(pending, nullptr)(storedNames); }

  struct Request {
    QString meetingID;
    FilePath videoPath;
    int baseline;
    int maxFrames;
  };
  QList<Request> requests;
  Done pending;
};

class Speakers : public test::LibraryModelTest {
 protected:
  void SetUp() override {
    test::scriptMeetingDetails(core_);
    core_.handlers().library_rename_speaker = [this](const std::string& meetingID, const std::string&,
                                                     const std::string& to) {
      renamed_ = to;
      return CoreResult{meetingID == "gone" ? "meeting not found" : "", meetingID != "gone"};
    };
    auto reading = std::make_unique<HeldReading>();
    reading_ = reading.get();
    installVideoNameReading(std::move(reading));
  }
  void TearDown() override {
    endModel();
    installVideoNameReading(nullptr);
  }

  bool select(const QString& meetingID) {
    model_->selectMeeting(meetingID);
    return QTest::qWaitFor([this] { return !model_->selected().isLoadingSegments(); }, 30000);
  }
  // The transcript answers with the names the core holds now.
  void renameInTranscript(const std::string& speaker) {
    core_.handlers().library_list_segments = [speaker](const std::string& id) {
      return std::vector<SegmentFfi>{{1, id, 0, 1000, speaker, "hello"}};
    };
  }

  Meeting withVideo(const QString& meetingID) const {
    return Meeting{.id = meetingID, .windowPath = QStringLiteral("/v/%1.window.mp4").arg(meetingID)};
  }

  std::string renamed_;
  HeldReading* reading_ = nullptr;
};

TEST_F(Speakers, ARenameOfTheSelectedMeetingReloadsItsTranscriptAndTheSidebarsSpeakersWithTheTrimmedName) {
  ASSERT_TRUE(select(A));
  renameInTranscript("Anna");
  core_.handlers().library_list_speakers = [this] {
    return std::vector<SpeakerCountFfi>{{renamed_.empty() ? "Speaker 1" : renamed_, 1}};
  };
  model_->renameSpeaker(A, QStringLiteral("Speaker 1"), QStringLiteral("\u00A0 Anna\t"));
  EXPECT_EQ(renamed_, "Anna");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return model_->selected().segments().first().speaker == QStringLiteral("Anna"); }, 30000));
  EXPECT_EQ(model_->catalog().speakers(), (QList<SpeakerCount>{{QStringLiteral("Anna"), 1}}));
}

TEST_F(Speakers, EmptyUnchangedRefusedAndOtherMeetingsRenamesReloadNothing) {
  ASSERT_TRUE(select(A));
  for (const QString& name : {QStringLiteral(" \t "), QStringLiteral("Speaker 1")}) {
    model_->renameSpeaker(A, QStringLiteral("Speaker 1"), name);
  }
  EXPECT_EQ(core_.callCount("library_rename_speaker"), 0U);
  const auto readsBefore = core_.callCount("library_list_segments");
  model_->renameSpeaker(B, QStringLiteral("Speaker 1"), QStringLiteral("Bo"));
  model_->renameSpeaker(QStringLiteral("gone"), QStringLiteral("Speaker 1"), QStringLiteral("Bo"));
  settleBackgroundReads();
  EXPECT_EQ(core_.callCount("library_rename_speaker"), 2U);
  EXPECT_EQ(core_.callCount("library_list_segments"), readsBefore);
}

TEST_F(Speakers, AReloadLandingAfterAnotherSelectionIsDropped) {
  ASSERT_TRUE(select(A));
  Gate gate;
  std::atomic<bool> holdNext{true};
  core_.handlers().library_list_segments = [&](const std::string& id) {
    if (holdNext.exchange(false)) gate.wait();
    return std::vector<SegmentFfi>{{1, id, 0, 1000, "Anna", "from " + id}};
  };
  model_->renameSpeaker(A, QStringLiteral("Speaker 1"), QStringLiteral("Anna"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !holdNext; }, 30000));
  ASSERT_TRUE(select(B));
  gate.open();
  settleBackgroundReads();
  EXPECT_EQ(model_->selected().segments().first().text, QStringLiteral("from B"));
}

TEST_F(Speakers, VideoNamesRunOneAtATimeForAnyMeetingAndOnlyWithAVideo) {
  QSignalSpy busy(&model_->selected(), &SelectedMeeting::videoNamesBusyChanged);
  model_->selected().recognizeNamesFromVideo(Meeting{.id = A});
  EXPECT_TRUE(reading_->requests.isEmpty());
  EXPECT_FALSE(model_->selected().videoNamesBusy());

  model_->selected().recognizeNamesFromVideo(withVideo(A));
  ASSERT_EQ(reading_->requests.size(), 1);
  EXPECT_EQ(reading_->requests[0].videoPath, QStringLiteral("/v/A.window.mp4"));
  EXPECT_EQ(reading_->requests[0].baseline, 70);
  EXPECT_EQ(reading_->requests[0].maxFrames, 320);
  EXPECT_TRUE(model_->selected().videoNamesBusy());
  model_->selected().recognizeNamesFromVideo(withVideo(B));
  EXPECT_EQ(reading_->requests.size(), 1) << "a second run while busy is ignored";

  reading_->answer(std::nullopt);
  EXPECT_FALSE(model_->selected().videoNamesBusy());
  EXPECT_EQ(busy.count(), 2);
  model_->selected().recognizeNamesFromVideo(withVideo(B));
  EXPECT_EQ(reading_->requests.size(), 2);
  reading_->answer(3);
}

TEST_F(Speakers, AfterAVideoRunTheSelectedMeetingRereadsWhatTheRunChanged) {
  ASSERT_TRUE(select(A));
  renameInTranscript("Ann");
  core_.handlers().library_meeting_participants = [](const std::string&) { return std::string("Ann\nCy"); };
  const auto participants = QStringList{QStringLiteral("Ann"), QStringLiteral("Cy")};

  // Nobody was named, yet the run replaced the participants: they are read again, the transcript is not.
  model_->selected().recognizeNamesFromVideo(withVideo(A));
  reading_->answer(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return model_->selected().videoParticipants() == participants; }, 30000));
  EXPECT_EQ(model_->selected().segments().first().speaker, QStringLiteral("Speaker 1"));

  // Names were applied: the transcript is read again at once.
  model_->selected().recognizeNamesFromVideo(withVideo(A));
  reading_->answer(2);
  EXPECT_EQ(model_->selected().segments().first().speaker, QStringLiteral("Ann"));
}

TEST_F(Speakers, AVideoRunThatFailedOrEndedForAnotherMeetingOnlyClearsBusy) {
  ASSERT_TRUE(select(A));
  renameInTranscript("Ann");
  const auto readsBefore = core_.callCount("library_meeting_participants");
  model_->selected().recognizeNamesFromVideo(withVideo(A));
  reading_->answer(std::nullopt);
  model_->selected().recognizeNamesFromVideo(withVideo(B));
  reading_->answer(2);
  settleBackgroundReads();
  EXPECT_FALSE(model_->selected().videoNamesBusy());
  EXPECT_EQ(core_.callCount("library_meeting_participants"), readsBefore);
  EXPECT_EQ(model_->selected().segments().first().speaker, QStringLiteral("Speaker 1"));
}

TEST_F(Speakers, StoredVideoNamesOfTheSelectedMeetingAreReadAgainAfterTheSendersCall) {
  ASSERT_TRUE(select(A));
  renameInTranscript("Ann");
  Q_EMIT AppEvents::instance().videoNamesUpdated(B);
  Q_EMIT AppEvents::instance().videoNamesUpdated(A);
  EXPECT_EQ(model_->selected().segments().first().speaker, QStringLiteral("Speaker 1"))
      << "nothing runs inside the emit";
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return model_->selected().segments().first().speaker == QStringLiteral("Ann"); }, 30000));
  settleBackgroundReads();
  EXPECT_EQ(core_.callCount("library_list_speaker_suggestions"), 2U) << "the selection's load and one refresh";
}

}  // namespace
}  // namespace minutari::app
