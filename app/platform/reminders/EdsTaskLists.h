#pragma once

#include <QList>
#include <QString>

#include <expected>

struct _ESourceRegistry;
struct _GMainContext;

namespace minutari::app {

// A task list of Evolution Data Server, what GNOME To Do, Evolution and other clients show.
struct TaskList {
  QString id;
  QString title;
  // The display name of the account (parent source) the list belongs to; empty without one.
  QString sourceTitle;
  bool isDefault = false;

  bool operator==(const TaskList&) const = default;
};

// An error as Evolution Data Server reports it.
struct EdsError {
  QString domain;
  int code = 0;
  QString message;
};

// Why a task was not created: the list is gone, switched off or read-only, or the server failed.
struct TaskCreationFailure {
  bool listUnavailable = false;
  EdsError error;
};

// Evolution Data Server's task lists over the session bus. Every call blocks on the bus, so an instance is
// made, used and destroyed on one thread that is not the GUI thread. The registry's news about sources
// reach that thread's own GLib context, which each call reads first.
class EdsTaskLists {
 public:
  EdsTaskLists();
  ~EdsTaskLists();
  EdsTaskLists(const EdsTaskLists&) = delete;
  EdsTaskLists& operator=(const EdsTaskLists&) = delete;

  bool isConnected() const { return registry_ != nullptr; }
  // Whether the source registry's service is on the session bus now; false without a bus.
  static bool registryOnBus();
  std::expected<void, EdsError> connect();

  // The enabled task lists that can be written to, in the registry's order. Empty until connected.
  QList<TaskList> writableLists();
  // Creates a to-do with a summary and a description in the list; the UID the server gave it.
  std::expected<QString, TaskCreationFailure> createTask(const QString& listID, const QString& summary,
                                                         const QString& description);

 private:
  // Applies what the registry has heard since the last call.
  void readNews();

  _GMainContext* context_ = nullptr;
  _ESourceRegistry* registry_ = nullptr;
};

}  // namespace minutari::app
