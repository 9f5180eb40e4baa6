// Scenarios the application relies on, run on the stand-in core and on the real one: whatever the
// application's tests learn from the stand-in holds for the core it ships with.
#include "app/bridge/CoreRecords.h"
#include "tests/app/bridge/ContractCore.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

// Each case runs in a process of its own with a fresh library.
class CoreContract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    core_ = startContractCore();
  }

  QTemporaryDir home_;
  std::shared_ptr<void> core_;
};

std::optional<MeetingRecord> meetingWithID(const QList<MeetingRecord>& meetings, const QString& id) {
  for (const auto& meeting : meetings) {
    if (meeting.id == id) return meeting;
  }
  return std::nullopt;
}

TEST_F(CoreContract, RecordingHandleNamesTracksInTheAudioFolderAndOneRecordingRunsAtATime) {
  const QString audioDir = takeText(ffi::audio_dir_path());
  ASSERT_TRUE(audioDir.startsWith(home_.path()));

  auto handle = takeRecord(ffi::recording_start());
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->id.size(), 36);
  EXPECT_EQ(handle->sysPath, QDir(audioDir).filePath(handle->id + QStringLiteral(".sys.wav")));
  EXPECT_EQ(handle->micPath, QDir(audioDir).filePath(handle->id + QStringLiteral(".mic.wav")));
  EXPECT_TRUE(takeText(ffi::recording_last_error()).isEmpty());

  EXPECT_FALSE(takeRecord(ffi::recording_start()));
  EXPECT_TRUE(takeText(ffi::recording_last_error()).startsWith(QStringLiteral("recording already in progress")));
  EXPECT_TRUE(takeRecord(ffi::recording_snapshot()));

  auto finished = takeRecord(ffi::recording_finish());
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->id, handle->id);
  EXPECT_FALSE(takeRecord(ffi::recording_snapshot()));
  EXPECT_FALSE(takeRecord(ffi::recording_finish()));
  EXPECT_EQ(takeText(ffi::recording_last_error()), QStringLiteral("no recording"));
}

TEST_F(CoreContract, MeetingListFollowsTheRecordingAndItsFailure) {
  auto handle = takeRecord(ffi::recording_start());
  ASSERT_TRUE(handle);
  auto listed = meetingWithID(takeRecords(ffi::library_list_meetings(10)), handle->id);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->status, QStringLiteral("preparing"));
  EXPECT_EQ(listed->sysPath, handle->sysPath);
  EXPECT_EQ(ffi::library_failed_count(), 0);

  ffi::recording_mark_failed("no sound reached the file");
  auto stored = takeRecord(ffi::library_get_meeting(handle->id.toStdString()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, QStringLiteral("failed"));
  EXPECT_EQ(stored->error, QStringLiteral("no sound reached the file"));
  EXPECT_EQ(ffi::library_failed_count(), 1);
  EXPECT_FALSE(takeRecord(ffi::library_get_meeting("no-such-meeting")));

  // A failed recording no longer blocks the next one.
  EXPECT_TRUE(takeRecord(ffi::recording_start()));
}

TEST_F(CoreContract, WorkerIsIdleUntilSomethingIsQueued) {
  EXPECT_FALSE(takeText(ffi::transcribe_current_meeting()));
  EXPECT_EQ(ffi::transcribe_queue_depth(), 0U);
  EXPECT_EQ(ffi::transcribe_stage(), 0);
  EXPECT_EQ(ffi::transcribe_progress(), 0.0F);
  EXPECT_TRUE(takeText(ffi::transcribe_last_error()).isEmpty());
  EXPECT_FALSE(takeResult(ffi::transcribe_meeting("")).ok);
}

TEST_F(CoreContract, SettingsStartAtTheirDefaultsAndKeepWhatIsSet) {
  const CoreSettings settings = takeRecord(ffi::settings_get());
  EXPECT_EQ(settings.summaryBackend, 0);
  EXPECT_EQ(settings.whisperModel, 0);
  EXPECT_EQ(settings.qwenModel, 1);
  EXPECT_FALSE(ffi::settings_onboarding_complete());
  EXPECT_FALSE(ffi::settings_record_window());

  EXPECT_TRUE(takeResult(ffi::settings_set_record_window(true)).ok);
  EXPECT_TRUE(ffi::settings_record_window());
}

}  // namespace
}  // namespace minutari::app
