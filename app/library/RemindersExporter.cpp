#include "app/library/RemindersExporter.h"

#include "app/support/GuiThread.h"
#include "app/support/Logging.h"

#include <QCollator>
#include <QCoreApplication>

#include <algorithm>

namespace minutari::app {
namespace {

const QString errorDomain = QStringLiteral("RemindersExporter");

// The default list first, then by title ignoring case; equal titles keep the registry's order.
QList<TaskList> inMenuOrder(QList<TaskList> lists) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::ranges::stable_sort(lists, [&](const TaskList& a, const TaskList& b) {
    if (a.isDefault != b.isDefault) return a.isDefault;
    return collator.compare(a.title, b.title) < 0;
  });
  return lists;
}

QString notes(const QString& meetingTitle, const QString& assignee) {
  QString text = QStringLiteral("From: ") + meetingTitle;
  if (!assignee.isEmpty()) text += QStringLiteral("\nAssignee: ") + assignee;
  return text;
}

}  // namespace

RemindersExporter& RemindersExporter::shared() {
  // A call to the server still running on the worker while exit tears down GLib would crash the process.
  static auto* exporter = new RemindersExporter(qApp);
  return *exporter;
}

RemindersExporter::RemindersExporter(QObject* parent) : QObject(parent) {}

RemindersExporter::~RemindersExporter() {
  worker_.post([this] { taskLists_.reset(); });
}

EdsTaskLists& RemindersExporter::taskLists() {
  if (!taskLists_) taskLists_ = std::make_unique<EdsTaskLists>();
  return *taskLists_;
}

RemindersExporter::Access RemindersExporter::currentAccess() {
  if (taskLists().isConnected()) return Access::authorized;
  if (attemptFailed_ && !EdsTaskLists::registryOnBus()) return Access::denied;
  return Access::unknown;
}

RemindersExporter::Snapshot RemindersExporter::snapshot(Access access) {
  Snapshot current{.access = access};
  if (access == Access::authorized) current.lists = inMenuOrder(taskLists().writableLists());
  return current;
}

RemindersExporter::Snapshot RemindersExporter::requestAccess() {
  const Access access = currentAccess();
  if (access != Access::unknown) return snapshot(access);
  if (auto connected = taskLists().connect(); !connected) {
    attemptFailed_ = true;
    qCWarning(lcRemindersExporter).noquote() << QStringLiteral("Reminders access request failed: %1").arg(connected.error().message);
    return Snapshot{.access = Access::denied};
  }
  attemptFailed_ = false;
  return snapshot(Access::authorized);
}

void RemindersExporter::setAccess(Access access) {
  if (access_ == access) return;
  access_ = access;
  Q_EMIT accessChanged();
}

void RemindersExporter::setLists(const QList<TaskList>& lists) {
  if (lists_ == lists) return;
  lists_ = lists;
  Q_EMIT listsChanged();
}

void RemindersExporter::publish(const Snapshot& snapshot) {
  setAccess(snapshot.access);
  if (snapshot.access == Access::authorized) setLists(snapshot.lists);
}

void RemindersExporter::refreshAccess() {
  worker_.post([this] {
    const Access access = currentAccess();
    postTo(this, [this, access] { setAccess(access); });
  });
}

void RemindersExporter::refreshLists() {
  worker_.post([this] {
    const QList<TaskList> lists = inMenuOrder(taskLists().writableLists());
    postTo(this, [this, lists] { setLists(access_ == Access::authorized ? lists : QList<TaskList>()); });
  });
}

void RemindersExporter::requestAccessIfNeeded(std::function<void(bool authorized)> done) {
  worker_.post([this, done = std::move(done)] {
    const Snapshot answered = requestAccess();
    postTo(this, [this, answered, done] {
      publish(answered);
      done(answered.access == Access::authorized);
    });
  });
}

std::expected<QString, RemindersExporter::Error> RemindersExporter::createTask(const QString& listID, const QString& title,
                                                                              const QString& notes) {
  auto created = taskLists().createTask(listID, title, notes);
  if (created) return *created;
  if (created.error().listUnavailable) {
    return std::unexpected(Error{errorDomain, listNotAvailable, QStringLiteral("Selected list is not available.")});
  }
  const EdsError& failure = created.error().error;
  return std::unexpected(Error{failure.domain, failure.code, failure.message});
}

void RemindersExporter::exportReminder(const QString& text, const QString& meetingTitle, const QString& assignee,
                                       const QString& listID, std::function<void(std::expected<QString, Error>)> done) {
  worker_.post([this, text, meetingTitle, assignee, listID, done = std::move(done)] {
    const Snapshot answered = requestAccess();
    const std::expected<QString, Error> outcome =
        answered.access == Access::authorized
            ? createTask(listID, text, notes(meetingTitle, assignee))
            : std::unexpected(Error{errorDomain, accessNotGranted, QStringLiteral("Reminders access not granted.")});
    postTo(this, [this, answered, outcome, done] {
      publish(answered);
      done(outcome);
    });
  });
}

}  // namespace minutari::app
