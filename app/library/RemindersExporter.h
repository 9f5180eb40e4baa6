#pragma once

#include "app/platform/reminders/EdsTaskLists.h"
#include "app/support/SerialQueue.h"

#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace minutari::app {

// Turns action points into tasks of the user's task lists (Evolution Data Server, what GNOME To Do and
// Evolution show), and publishes the lists a task can be written to. Every call to the server runs on a
// thread of the exporter's own; answers and published values arrive on the GUI thread.
class RemindersExporter : public QObject {
  Q_OBJECT
  Q_PROPERTY(Access access READ access NOTIFY accessChanged)
  Q_PROPERTY(QList<ListChoice> lists READ lists NOTIFY listsChanged)

 public:
  // Authorized once connected to the task lists' registry; denied after a failed attempt while the
  // registry is still absent from the session bus; unknown before the first attempt.
  enum class Access { unknown, authorized, denied };
  Q_ENUM(Access)
  // A list a task can be written to.
  using ListChoice = TaskList;

  struct Error {
    QString domain;
    int code = 0;
    QString message;
  };
  static constexpr int accessNotGranted = 1;
  static constexpr int listNotAvailable = 2;

  // The application's one exporter, made on first use on the GUI thread; it goes with the application
  // object, so that its thread has ended before the process exits.
  static RemindersExporter& shared();

  explicit RemindersExporter(QObject* parent = nullptr);
  ~RemindersExporter() override;

  Access access() const { return access_; }
  // The writable lists in menu order: the default list first, then by title ignoring case. Empty while
  // access is not authorized.
  const QList<ListChoice>& lists() const { return lists_; }

  void refreshAccess();
  void refreshLists();
  // Connects when access is still unknown; `done` learns whether access is authorized at the end.
  void requestAccessIfNeeded(std::function<void(bool authorized)> done);
  // Creates a task titled `text` with the notes "From: <meetingTitle>" and, with an assignee, a second
  // line "Assignee: <assignee>", in the list `listID`; `done` receives its UID or the error.
  void exportReminder(const QString& text, const QString& meetingTitle, const QString& assignee,
                      const QString& listID, std::function<void(std::expected<QString, Error>)> done);

 Q_SIGNALS:
  void accessChanged();
  void listsChanged();

 private:
  struct Snapshot {
    Access access = Access::unknown;
    QList<TaskList> lists;
  };

  // On the worker thread.
  EdsTaskLists& taskLists();
  Access currentAccess();
  Snapshot snapshot(Access access);
  Snapshot requestAccess();
  std::expected<QString, Error> createTask(const QString& listID, const QString& title, const QString& notes);

  // On the GUI thread.
  void setAccess(Access access);
  void setLists(const QList<TaskList>& lists);
  // The answer of an access request: its access and, when authorized, its lists.
  void publish(const Snapshot& snapshot);

  Access access_ = Access::unknown;
  QList<TaskList> lists_;

  // Worker state: the connection and whether the last attempt to connect failed.
  std::unique_ptr<EdsTaskLists> taskLists_;
  bool attemptFailed_ = false;
  // Last, so that its thread ends before the state it uses goes.
  SerialQueue worker_{QStringLiteral("RemindersExporter")};
};

}  // namespace minutari::app
