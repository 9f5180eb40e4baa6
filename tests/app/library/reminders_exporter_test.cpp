// Exporting action points as tasks, against the test session's Evolution Data Server, and on a session bus
// that has none.
#include "app/library/RemindersExporter.h"
#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/ServerTaskLists.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace minutari::app {
namespace {

using minutari::test::ServerTaskLists;
using minutari::test::unique;

bool requestAccess(RemindersExporter& exporter) {
  std::optional<bool> granted;
  exporter.requestAccessIfNeeded([&](bool authorized) { granted = authorized; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return granted.has_value(); }, 20000));
  return granted.value_or(false);
}

std::expected<QString, RemindersExporter::Error> exportTo(RemindersExporter& exporter, const QString& text,
                                                          const QString& assignee, const QString& listID) {
  std::optional<std::expected<QString, RemindersExporter::Error>> answer;
  exporter.exportReminder(text, QStringLiteral("Weekly sync"), assignee, listID, [&](auto exported) { answer = exported; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000));
  return answer.value_or(std::unexpected(RemindersExporter::Error{}));
}

bool listed(const RemindersExporter& exporter, const QString& id) {
  return std::ranges::any_of(exporter.lists(), [&](const TaskList& list) { return list.id == id; });
}

class RemindersExporterOnServer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.connected()) << "the test session's Evolution Data Server"; }
  [[nodiscard]] bool waitUntilListed(const QString& id, bool wanted = true) {
    return minutari::test::refreshUntil(exporter_, [&] { return listed(exporter_, id) == wanted; });
  }

  ServerTaskLists server_;
  RemindersExporter exporter_;
};

TEST_F(RemindersExporterOnServer, ListsTheWritableListsDefaultFirstThenByTitle) {
  const QString upper = server_.make(unique("Zeta"));
  const QString lower = server_.make(unique("alpha"));
  const QString orphan = server_.make(unique("Beta"), nullptr);
  const QString off = server_.make(unique("Gamma"), "local-stub", false);
  EXPECT_EQ(exporter_.access(), RemindersExporter::Access::unknown);
  EXPECT_TRUE(exporter_.lists().isEmpty());

  QSignalSpy accessChanges(&exporter_, &RemindersExporter::accessChanged);
  ASSERT_TRUE(requestAccess(exporter_));
  EXPECT_EQ(exporter_.access(), RemindersExporter::Access::authorized);
  EXPECT_EQ(accessChanges.count(), 1);
  ASSERT_TRUE(minutari::test::refreshUntil(exporter_, [&] {
    return listed(exporter_, upper) && listed(exporter_, lower) && listed(exporter_, orphan) &&
           listed(exporter_, QStringLiteral("system-task-list"));
  }));

  const QList<TaskList> lists = exporter_.lists();
  ASSERT_FALSE(lists.isEmpty());
  EXPECT_EQ(lists.first().id, QStringLiteral("system-task-list"));
  EXPECT_TRUE(lists.first().isDefault);
  EXPECT_EQ(std::ranges::count_if(lists, &TaskList::isDefault), 1);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  for (qsizetype i = 2; i < lists.size(); ++i) {
    EXPECT_LE(collator.compare(lists[i - 1].title, lists[i].title), 0) << lists[i - 1].title.toStdString() << " before " << lists[i].title.toStdString();
  }
  EXPECT_FALSE(listed(exporter_, off)) << "a list switched off is not offered";
  const QString computer = server_.displayName("local-stub");
  for (const TaskList& list : lists) {
    if (list.id == orphan) {
      EXPECT_EQ(list.sourceTitle, QString());
    } else if (list.id == upper || list.id == lower || list.id == lists.first().id) {
      EXPECT_EQ(list.sourceTitle, computer) << list.title.toStdString();
    }
  }
}

TEST_F(RemindersExporterOnServer, ExportedTaskReadsBackWithItsNotes) {
  const QString list = server_.make(unique("Exports"));
  ASSERT_TRUE(requestAccess(exporter_));
  ASSERT_TRUE(waitUntilListed(list));
  const QString text = unique("Send the minutes");
  auto exported = exportTo(exporter_, text, QStringLiteral("Мария"), list);
  ASSERT_TRUE(exported) << exported.error().message.toStdString();
  EXPECT_EQ(exporter_.access(), RemindersExporter::Access::authorized);
  EXPECT_EQ(server_.task(list, *exported),
            std::pair(text, QStringLiteral("From: Weekly sync\nAssignee: Мария")));

  const QString alone = unique("Book the room");
  exported = exportTo(exporter_, alone, {}, QStringLiteral("system-task-list"));
  ASSERT_TRUE(exported) << exported.error().message.toStdString();
  EXPECT_EQ(server_.task(QStringLiteral("system-task-list"), *exported), std::pair(alone, QStringLiteral("From: Weekly sync")));
}

TEST_F(RemindersExporterOnServer, ADeletedListIsNotAvailableAndGetsNothing) {
  const QString list = server_.make(unique("Soon gone"));
  ASSERT_TRUE(requestAccess(exporter_));
  ASSERT_TRUE(waitUntilListed(list));

  server_.remove(list);
  ASSERT_TRUE(waitUntilListed(list, false));
  const QString text = unique("Never written");
  const auto exported = exportTo(exporter_, text, {}, list);
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().domain, QStringLiteral("RemindersExporter")) << exported.error().message.toStdString();
  EXPECT_EQ(exported.error().code, 2);
  EXPECT_EQ(exported.error().message, QStringLiteral("Selected list is not available."));
  EXPECT_EQ(exportTo(exporter_, text, {}, QStringLiteral("no-such-list")).error().code, 2);
  EXPECT_EQ(server_.tasksCalled(text), 0);
}

TEST_F(RemindersExporterOnServer, AReadOnlyListIsNotOfferedAndGetsNothing) {
  // A web calendar is only ever read; nothing needs to answer at its address.
  const QString readOnly = server_.subscribe(unique("Holidays"), QStringLiteral("http://127.0.0.1:9/holidays.ics"));
  // Made after the subscription, so once it is listed the exporter has seen both.
  const QString writable = server_.make(unique("Writable"));
  ASSERT_TRUE(requestAccess(exporter_));
  ASSERT_TRUE(waitUntilListed(writable));
  EXPECT_FALSE(listed(exporter_, readOnly));

  const QString text = unique("Never written");
  const auto exported = exportTo(exporter_, text, {}, readOnly);
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().domain, QStringLiteral("RemindersExporter")) << exported.error().message.toStdString();
  EXPECT_EQ(exported.error().code, 2) << exported.error().message.toStdString();
  EXPECT_EQ(server_.tasksCalled(text), 0);
}

TEST(RemindersExporterWithoutServer, AccessIsDeniedAndExportRefused) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const QString config = runtime.filePath(QStringLiteral("bus.conf"));
  QFile file(config);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path=%1/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>)")
                 .arg(runtime.path())
                 .toUtf8());
  file.close();
  minutari::test::OwnedProcess bus;
  bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config});
  ASSERT_TRUE(bus.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(runtime.filePath(QStringLiteral("bus"))); }, 10000));

  minutari::test::OwnedProcess probe;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("bus")));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  probe.setProcessEnvironment(environment);
  probe.start(QStringLiteral(MINUTARI_REMINDERS_PROBE), QStringList());
  ASSERT_TRUE(probe.waitForFinished(30000));
  bus.terminate();
  bus.waitForFinished();
  const QString answered = QString::fromUtf8(probe.readAllStandardOutput());
  const QString logged = QString::fromUtf8(probe.readAllStandardError());
  // Access::denied is 2.
  EXPECT_EQ(answered, QStringLiteral("access 2\nexport 1 Reminders access not granted.\naccess 2\n")) << logged.toStdString();
  EXPECT_EQ(logged.count(QStringLiteral("Reminders access request failed: ")), 1) << logged.toStdString();
}

// A call to the server still running on the exporter's thread while the process exits would crash it.
TEST(RemindersExporterShared, ItsThreadEndsWithTheApplication) {
  minutari::test::OwnedProcess probe;
  probe.start(QStringLiteral(MINUTARI_REMINDERS_PROBE), {QStringLiteral("threads-at-exit")});
  ASSERT_TRUE(probe.waitForFinished(30000));
  ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  const QString threads = QString::fromUtf8(probe.readAllStandardOutput());
  EXPECT_FALSE(threads.contains(QStringLiteral("RemindersExport"))) << threads.toStdString();
}

}  // namespace
}  // namespace minutari::app
