// The library window over the real core: a meeting's audio exported from its menu and shown in a file
// manager mocked on a bus of the test's own, a video export whose video vanished, and a meeting dropped on a folder.
#include "app/browser/BrowserTexts.h"
#include "app/browser/LibraryContainer.h"
#include "app/browser/LibrarySidebar.h"
#include "app/browser/LibraryWindowController.h"
#include "app/browser/MeetingActions.h"
#include "app/browser/MeetingListModel.h"
#include "app/browser/MeetingsList.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/SidebarModel.h"
#include "app/bridge/CoreValues.h"
#include "app/detail/LibraryDetailView.h"
#include "app/detail/MeetingHeader.h"
#include "app/detail/PanelStyle.h"
#include "app/detail/TitleRow.h"
#include "app/library/LibraryTransfer.h"
#include "app/platform/filemanager/FileManagerReveal.h"
#include "app/recording/RecordingController.h"
#include "app/support/UserDefaults.h"
#include "tests/app/library/ScriptedTransferDialogs.h"
#include "tests/app/testing/DesktopFileManager.h"
#include "tests/app/testing/PrivateBus.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

namespace minutari::app {
namespace {

bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class LibraryWindowOnRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("MINUTARI_MODEL_BASE_URL", "http://127.0.0.1:9");
    BrowserServices services;
    services.dialogs = &dialogs;
    services.defaults = defaults.get();
    services.chooseExportFile = [this](const QString& name, bool mp4) {
      proposed = name;
      if (beforeExport) beforeExport();
      return std::optional<QString>(files.filePath(mp4 ? QStringLiteral("out.mp4") : QStringLiteral("out.mp3")));
    };
    // A bus of the test's own: other tests' exports, running beside it, are shown by its mock file manager
    // otherwise.
    services.reveal = [this](const QString& path, RevealAnswer answer) {
      revealInFileManager(path, std::move(answer), DesktopOpeners{.bus = bus.connection()});
    };
    controller = std::make_unique<LibraryWindowController>(services);
    controller->attach(recording);
    dialogs.status = &controller->transfer()->status();
    controller->showLibrary();
  }
  void TearDown() override {
    controller.reset();
    QThreadPool::globalInstance()->waitForDone();
  }

  // Imports a generated file as a meeting, named `title`; its identifier.
  QString importMeeting(const QStringList& ffmpegInput, const QString& fileName, const QString& title) {
    const QString media = files.filePath(fileName);
    EXPECT_TRUE(run(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + ffmpegInput + QStringList{media}));
    LibraryTransfer transfer(controller->model(), recording, dialogs);
    dialogs.recording = media;
    const std::optional<QString> before = controller->model().list().selectedMeetingID();
    transfer.importRecording();
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->model().list().selectedMeetingID() != before; }, 60000));
    dialogs.alerts.clear();
    const QString id = controller->model().list().selectedMeetingID().value_or(QString());
    EXPECT_TRUE(takeResult(ffi::library_rename_meeting(id.toStdString(), title.toStdString())).ok);
    controller->model().refreshMeetings();
    return id;
  }

  void exportFromMenu(const QString& id) {
    const std::optional<Meeting> meeting = controller->model().meeting(id);
    ASSERT_TRUE(meeting);
    auto menu = controller->container()->meetingActions()->menu(*meeting);
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("Export…")) action->trigger();
    }
  }

  QTemporaryDir home;
  QTemporaryDir files;
  minutari::test::PrivateBus bus;
  std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(files.filePath(QStringLiteral("defaults.ini")));
  RecordingController recording;
  test::ScriptedTransferDialogs dialogs;
  std::optional<QString> proposed;
  std::function<void()> beforeExport;
  std::unique_ptr<LibraryWindowController> controller;
};

TEST_F(LibraryWindowOnRealCore, AudioExportIsShownInTheFileManager) {
  const minutari::test::DesktopFileManager fileManager(bus);
  ASSERT_TRUE(fileManager.running());

  const QString id = importMeeting({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("sine=frequency=300:sample_rate=44100:duration=3"), QStringLiteral("-ac"), QStringLiteral("2")},
                                   QStringLiteral("sync.wav"), QStringLiteral("Weekly sync"));
  exportFromMenu(id);
  EXPECT_EQ(proposed, QStringLiteral("Weekly sync.mp3"));
  EXPECT_EQ(controller->transfer()->status().exportStatus(), QStringLiteral("Exporting “Weekly sync”…"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shownFiles().isEmpty(); }, 60000));
  EXPECT_EQ(fileManager.shownFiles(), QStringList{files.filePath(QStringLiteral("out.mp3"))});
  EXPECT_EQ(controller->transfer()->status().exportStatus(), std::nullopt);
  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_TRUE(run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), files.filePath(QStringLiteral("out.mp3"))}));
}

TEST_F(LibraryWindowOnRealCore, VideoExportAfterTheVideoVanishedAlerts) {
  const QString id = importMeeting({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=size=320x240:rate=10:duration=3"), QStringLiteral("-f"),
                                    QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=300:duration=3"),
                                    QStringLiteral("-shortest")},
                                   QStringLiteral("call.mp4"), QStringLiteral("Demo call"));
  const std::optional<Meeting> meeting = controller->model().meeting(id);
  ASSERT_TRUE(meeting && !meeting->windowPath.isEmpty());
  // The video is deleted between the save dialog and the export, as the storage cleanup does.
  beforeExport = [id, path = meeting->windowPath] {
    path.remove();
    ASSERT_TRUE(takeResult(ffi::library_set_window_path(id.toStdString(), "")).ok);
  };
  exportFromMenu(id);
  EXPECT_EQ(proposed, QStringLiteral("Demo call.mp4"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.alerts.empty(); }, 60000));
  EXPECT_EQ(dialogs.alerts[0].title, QStringLiteral("Export failed"));
  EXPECT_EQ(dialogs.alerts[0].text, QStringLiteral("meeting has no window recording to export as mp4"));
  EXPECT_EQ(dialogs.alerts[0].status, std::nullopt);
}

TEST_F(LibraryWindowOnRealCore, DroppingAMeetingOnAFolderFilesIt) {
  const QString id = importMeeting({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("sine=frequency=300:duration=2")},
                                   QStringLiteral("drop.wav"), QStringLiteral("Filed"));
  LibraryModel& model = controller->model();
  ASSERT_TRUE(model.catalog().createFolder(QStringLiteral("Clients"), std::nullopt).ok);
  const int64_t folder = model.catalog().allFolders().first().id;
  QCoreApplication::processEvents();
  SidebarModel* rows = controller->container()->sidebar()->rows();
  QMimeData data;
  data.setText(id);
  EXPECT_TRUE(rows->dropMimeData(&data, Qt::CopyAction, -1, 0, rows->indexOf(LibraryFilter::folder(folder))));
  model.list().setFilter(LibraryFilter::folder(folder));
  model.refreshMeetings();
  ASSERT_EQ(model.list().meetings().size(), 1);
  EXPECT_EQ(model.list().meetings().first().id, id);
}

// A title pasted into the header's field is stored with only its ends trimmed, and read back from the core the
// same in the list's row and its accessible name, in the header and in the name an export proposes.
TEST_F(LibraryWindowOnRealCore, APastedTitleIsStoredAndShownAsWritten) {
  const QString id = importMeeting({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("sine=frequency=300:duration=2")},
                                   QStringLiteral("titled.wav"), QStringLiteral("Plain"));
  const QString longTitle = QStringLiteral("Quarterly planning and budget review ").repeated(54).left(2000);
  const struct {
    QString pasted;
    QString stored;
  } cases[] = {
      {QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>")},
      {QStringLiteral("&amp; Tom & Jerry"), QStringLiteral("&amp; Tom & Jerry")},
      {QStringLiteral("Line one\nline two\tafter a tab"), QStringLiteral("Line one\nline two\tafter a tab")},
      {QStringLiteral("  padded \n"), QStringLiteral("padded")},
      {QStringLiteral("اجتماع الفريق الأسبوعي"), QStringLiteral("اجتماع الفريق الأسبوعي")},
      {QStringLiteral("Cafe\u0301 🎉 👩‍💻"), QStringLiteral("Cafe\u0301 🎉 👩‍💻")},
      {longTitle, longTitle.trimmed()},
      {QStringLiteral("   "), QString()},
  };
  LibraryModel& model = controller->model();
  model.selectMeeting(id);
  TitleRow* titleRow = controller->container()->detail()->header()->titleRow();
  const MeetingListModel* rows = controller->container()->middle()->meetingsList()->meetings();
  ASSERT_TRUE(QTest::qWaitFor([&] { return titleRow->title()->fullText() == QStringLiteral("Plain"); }, 5000));
  for (const auto& [pasted, stored] : cases) {
    SCOPED_TRACE(pasted.left(40).toStdString());
    titleRow->editButton()->click();
    ASSERT_TRUE(titleRow->isEditing());
    titleRow->field()->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(titleRow->field(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(titleRow->field(), Qt::Key_Return);
    model.refreshMeetings();
    const std::optional<Meeting> meeting = model.meeting(id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->title, stored);
    const QString shown = meeting->displayTitle();
    EXPECT_FALSE(shown.trimmed().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return titleRow->title()->fullText() == shown; }, 5000)) << titleRow->title()->fullText().toStdString();
    const QModelIndex row = rows->match(rows->index(0, 0), MeetingListModel::idRole, id, 1, Qt::MatchExactly).value(0);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), shown);
    // A screen reader hears the title with its line breaks and tabs as spaces.
    EXPECT_TRUE(row.data(Qt::AccessibleTextRole).toString().startsWith(browser::spokenRow({shown}) + QStringLiteral(", ")));
    exportFromMenu(id);
    ASSERT_TRUE(proposed);
    EXPECT_TRUE(proposed->endsWith(QStringLiteral(".mp3")));
    EXPECT_LE(proposed->toUtf8().size(), 255);
    EXPECT_FALSE(std::ranges::any_of(*proposed, [](QChar c) { return c == QLatin1Char('/') || c.category() == QChar::Other_Control; }));
    EXPECT_NE(proposed->front(), QLatin1Char(' '));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->transfer()->status().exportStatus(); }, 60000));
  }
}

}  // namespace
}  // namespace minutari::app
