// The three transfers with scripted panels and alerts over the stand-in core: what the status line shows
// while each runs, what the user is told, and what the library model reloads and selects.
#include "app/library/LibraryModel.h"
#include "app/library/LibraryTransfer.h"
#include "app/recording/RecordingController.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/library/ScriptedTransferDialogs.h"
#include "tests/app/library/LibraryModelFixture.h"
#include "tests/app/testing/ManualClock.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace minutari::app {
namespace {

class Transfer : public test::LibraryModelTest {
 protected:
  Transfer() {
    dialogs.status = &transfer->status();
    QObject::connect(&transfer->status(), &TransferStatus::exportStatusChanged, &transfer->status(),
                     [this] { statuses.push_back(transfer->status().exportStatus()); });
  }
  void TearDown() override {
    transfer.reset();
    endModel();
  }

  // A one-second WAV under the given file name.
  QString soundFile(const char* name) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=1"), path});
    EXPECT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    return path;
  }
  [[nodiscard]] bool waitForAlerts(std::size_t count) {
    return QTest::qWaitFor([&] { return dialogs.alerts.size() >= count; }, 30000);
  }
  [[nodiscard]] bool waitForStatusCleared() {
    return QTest::qWaitFor([&] { return statuses.size() >= 2 && !transfer->status().exportStatus(); }, 30000);
  }

  QTemporaryDir dir;
  std::shared_ptr<minutari::test::ManualClock> clock = std::make_shared<minutari::test::ManualClock>();
  RecordingController recording{{.clock = clock}};
  test::ScriptedTransferDialogs dialogs;
  std::vector<QString> revealed;
  // Whether the desktop shows what is revealed.
  bool desktopShows = true;
  std::unique_ptr<LibraryTransfer> transfer =
      std::make_unique<LibraryTransfer>(*model_, recording, dialogs, [this](const QString& path, RevealAnswer answer) {
        revealed.push_back(path);
        answer(desktopShows);
      });
  std::vector<std::optional<QString>> statuses;
};

TEST_F(Transfer, ACancelledPanelDoesNothing) {
  transfer->importRecording();
  transfer->exportBundle({QStringLiteral("a")});
  transfer->importBundle();
  test::settleBackgroundReads();
  EXPECT_EQ(dialogs.panels, 3);
  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_TRUE(revealed.empty());
  for (const char* call : {"import_recording", "export_meetings_bundle", "import_meetings_bundle", "library_list_meetings"}) {
    EXPECT_EQ(core_.callCount(call), 0U) << call;
  }
}

TEST_F(Transfer, AnImportedRecordingIsQueuedListedAndSelected) {
  std::vector<std::string> importArguments;
  bool scratchExisted = false;
  core_.handlers().import_recording = [&](std::string wav, std::string video, std::string title, int64_t, int64_t seconds) {
    scratchExisted = QFile::exists(QString::fromStdString(wav));
    importArguments = {wav, video, title, std::to_string(seconds)};
    core_.addMeeting(test::doneMeeting("new", "Team sync"));
    return CoreResult{"new", true};
  };
  dialogs.recording = soundFile("Team sync.wav");
  transfer->importRecording();
  EXPECT_EQ(transfer->status().exportStatus(), QStringLiteral("Importing “Team sync”…"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model_->list().selectedMeetingID() == QStringLiteral("new"); }, 30000));
  test::settleBackgroundReads();

  EXPECT_EQ(transfer->status().exportStatus(), std::nullopt);
  EXPECT_TRUE(dialogs.alerts.empty());
  ASSERT_EQ(importArguments.size(), 4U);
  EXPECT_TRUE(scratchExisted);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(importArguments[0])));
  EXPECT_EQ(importArguments[1], "");
  EXPECT_EQ(importArguments[2], "Team sync");
  EXPECT_EQ(importArguments[3], "1");
  ASSERT_EQ(model_->list().meetings().size(), 1);
  EXPECT_EQ(model_->list().meetings().first().id, QStringLiteral("new"));
  EXPECT_EQ(core_.callCount("transcribe_meeting"), 1U);
  EXPECT_TRUE(recording.processing().isTranscribePolling());
}

TEST_F(Transfer, ImportFailuresClearTheStatusBeforeTheAlertAndLeaveNoScratchFile) {
  std::string scratch;
  core_.handlers().import_recording = [&](std::string wav, std::string, std::string, int64_t, int64_t) {
    scratch = wav;
    return CoreResult{"the database is locked", false};
  };
  QFile text(dir.filePath(QStringLiteral("notes.txt")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a recording");
  text.close();

  struct Case {
    QString file;
    QString message;
  };
  const Case cases[] = {{text.fileName(), QStringLiteral("The file could not be read as audio or video.")},
                        {soundFile("Standup.wav"), QStringLiteral("the database is locked")}};
  for (const auto& [file, message] : cases) {
    dialogs.alerts.clear();
    dialogs.recording = file;
    transfer->importRecording();
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(dialogs.alerts.front().title, QStringLiteral("Import failed"));
    EXPECT_EQ(dialogs.alerts.front().text, message);
    EXPECT_EQ(dialogs.alerts.front().kind, QStringLiteral("warning"));
    EXPECT_EQ(dialogs.alerts.front().status, std::nullopt);
  }
  EXPECT_EQ(core_.callCount("import_recording"), 1U);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(scratch)));
  EXPECT_EQ(core_.callCount("transcribe_meeting"), 0U);
  EXPECT_EQ(model_->list().selectedMeetingID(), std::nullopt);
}

TEST_F(Transfer, ARefusedTranscriptionIsShownAndTheImportedMeetingStaysSelected) {
  core_.handlers().import_recording = [&](std::string, std::string, std::string, int64_t, int64_t) {
    core_.addMeeting(test::doneMeeting("new", "Standup"));
    return CoreResult{"new", true};
  };
  core_.handlers().transcribe_meeting = [](const std::string&) { return CoreResult{"no API key for the cloud service", false}; };
  dialogs.recording = soundFile("Standup.wav");
  transfer->importRecording();
  ASSERT_TRUE(waitForAlerts(1));
  EXPECT_EQ(dialogs.alerts.front().title, QStringLiteral("Transcription not started"));
  EXPECT_EQ(dialogs.alerts.front().text, QStringLiteral("no API key for the cloud service"));
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("new"));
}

TEST_F(Transfer, ExportingNothingSaysSoAndOpensNoPanel) {
  transfer->exportBundle({});
  ASSERT_EQ(dialogs.alerts.size(), 1U);
  EXPECT_EQ(dialogs.alerts.front().title, QStringLiteral("Nothing selected"));
  EXPECT_EQ(dialogs.alerts.front().text, QStringLiteral("Select one or more meetings to export."));
  EXPECT_EQ(dialogs.panels, 0);
}

TEST_F(Transfer, AnExportProposesANameShowsItsStatusAndRevealsTheFile) {
  core_.addMeeting(test::doneMeeting("a", "Q3: plan/review"));
  model_->refreshMeetings();
  std::vector<std::pair<std::string, std::string>> exports;
  core_.handlers().export_meetings_bundle = [&](std::string ids, std::string destination) {
    exports.emplace_back(ids, destination);
    return CoreResult{"", true};
  };
  const auto listings = core_.callCount("library_list_meetings");
  struct Case {
    QStringList ids;
    QString proposed;
    QString status;
    std::string joined;
  };
  const Case cases[] = {
      {{QStringLiteral("a")}, QStringLiteral("Q3- plan-review.mnut"), QStringLiteral("Exporting meeting…"), "a"},
      {{QStringLiteral("hidden")}, QStringLiteral("Meetings (1).mnut"), QStringLiteral("Exporting meeting…"), "hidden"},
      {{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("Meetings (3).mnut"),
       QStringLiteral("Exporting 3 meetings…"), "c\na\nb"},
  };
  for (const auto& [ids, proposed, status, joined] : cases) {
    const QString destination = dir.filePath(proposed);
    dialogs.destination = destination;
    statuses.clear();
    revealed.clear();
    exports.clear();
    transfer->exportBundle(ids);
    EXPECT_EQ(dialogs.proposed, proposed);
    ASSERT_TRUE(waitForStatusCleared());
    EXPECT_EQ(statuses.front(), status);
    ASSERT_EQ(exports.size(), 1U);
    EXPECT_EQ(exports.front().first, joined);
    EXPECT_EQ(exports.front().second, destination.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !revealed.empty(); }, 30000));
    EXPECT_EQ(revealed, std::vector<QString>{destination});
  }
  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_EQ(core_.callCount("library_list_meetings"), listings);
}

TEST_F(Transfer, AnExportNothingCanShowSaysWhereItWasSaved) {
  desktopShows = false;
  core_.handlers().export_meetings_bundle = [](std::string, std::string) { return CoreResult{"", true}; };
  dialogs.destination = dir.filePath(QStringLiteral("week.mnut"));
  transfer->exportBundle({QStringLiteral("a")});
  ASSERT_TRUE(waitForAlerts(1));
  EXPECT_EQ(revealed, std::vector<QString>{*dialogs.destination});
  EXPECT_EQ(dialogs.alerts.front().kind, QStringLiteral("information"));
  EXPECT_EQ(dialogs.alerts.front().title, QStringLiteral("Export saved"));
  EXPECT_EQ(dialogs.alerts.front().text,
            QStringLiteral("“week.mnut” was saved in %1, but no file manager could show that folder.").arg(dir.path()));
}

TEST_F(Transfer, AFailedExportIsShownAndRevealsNothing) {
  core_.handlers().export_meetings_bundle = [](std::string, std::string) { return CoreResult{"disk full", false}; };
  dialogs.destination = dir.filePath(QStringLiteral("x.mnut"));
  transfer->exportBundle({QStringLiteral("a")});
  ASSERT_TRUE(waitForAlerts(1));
  EXPECT_EQ(dialogs.alerts.front().title, QStringLiteral("Export failed"));
  EXPECT_EQ(dialogs.alerts.front().text, QStringLiteral("disk full"));
  EXPECT_EQ(dialogs.alerts.front().status, std::nullopt);
  EXPECT_TRUE(revealed.empty());
}

TEST_F(Transfer, ABundleImportReportsTheRestoredCountAfterReloadingTheFourLists) {
  std::string answer;
  core_.handlers().import_meetings_bundle = [&](const std::string&) { return CoreResult{answer, true}; };
  dialogs.bundle = dir.filePath(QStringLiteral("week.mnut"));
  struct Case {
    std::string answer;
    QString text;
  };
  for (const auto& [coreAnswer, text] : {Case{"1", QStringLiteral("Restored 1 meeting.")}, Case{"2", QStringLiteral("Restored 2 meetings.")},
                                         Case{"0", QStringLiteral("Restored 0 meetings.")}, Case{"many", QStringLiteral("Restored 0 meetings.")}}) {
    answer = coreAnswer;
    dialogs.alerts.clear();
    statuses.clear();
    const auto before = core_.calls().size();
    transfer->importBundle();
    EXPECT_EQ(transfer->status().exportStatus(), QStringLiteral("Importing meetings…"));
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(dialogs.alerts.front().kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs.alerts.front().title, QStringLiteral("Import complete"));
    EXPECT_EQ(dialogs.alerts.front().text, text);
    EXPECT_EQ(dialogs.alerts.front().status, std::nullopt);
    std::vector<std::string> reloads;
    const auto calls = core_.calls();
    for (auto call = calls.begin() + static_cast<std::ptrdiff_t>(before); call != calls.end(); ++call) {
      if (call->function == "library_list_folders" || call->function == "library_list_tags" ||
          call->function == "library_list_bookmark_folders" || call->function == "library_list_meetings") {
        reloads.push_back(call->function);
      }
    }
    EXPECT_EQ(reloads, (std::vector<std::string>{"library_list_folders", "library_list_tags",
                                                 "library_list_bookmark_folders", "library_list_meetings"}));
  }
}

TEST_F(Transfer, AFailedBundleImportIsShown) {
  core_.handlers().import_meetings_bundle = [](const std::string&) { return CoreResult{"not a meeting bundle", false}; };
  dialogs.bundle = dir.filePath(QStringLiteral("week.mnut"));
  transfer->importBundle();
  ASSERT_TRUE(waitForAlerts(1));
  EXPECT_EQ(dialogs.alerts.front().title, QStringLiteral("Import failed"));
  EXPECT_EQ(dialogs.alerts.front().text, QStringLiteral("not a meeting bundle"));
  EXPECT_EQ(core_.callCount("library_list_meetings"), 0U);
}

}  // namespace
}  // namespace minutari::app
