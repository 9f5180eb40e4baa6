#pragma once

// The test session's Evolution Data Server as another client sees it: task lists made and removed by the
// test, and the tasks in them.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

struct _ESourceRegistry;
struct _ECalClient;
struct _ESource;

namespace minutari::app {
class RemindersExporter;
}

namespace minutari::test {

// `text` with a random suffix, so that tests sharing the server never see each other's lists and tasks.
QString unique(const char* text);

// Asks the exporter for its lists again until `done` holds. The exporter learns of a list another client made
// or removed only once the registry tells it, and each refresh connects to every list: refreshes are paced so
// that a loaded machine never queues more of them than it can answer.
bool refreshUntil(app::RemindersExporter& exporter, const std::function<bool()>& done, int timeoutMs = 20000);

class ServerTaskLists {
 public:
  ServerTaskLists();
  ~ServerTaskLists();
  ServerTaskLists(const ServerTaskLists&) = delete;
  ServerTaskLists& operator=(const ServerTaskLists&) = delete;
  bool connected() const { return registry_ != nullptr; }

  // A local task list of that title, under `parent` (none for a list without an account).
  QString make(const QString& title, const char* parent = "local-stub", bool enabled = true);
  // A subscription to the web calendar at `url`, which the server only reads.
  QString subscribe(const QString& title, const QString& url);
  void remove(const QString& id);
  QString displayName(const char* id);
  // The summary and description of the task `uid` of the list; none when there is no such task.
  std::optional<std::pair<QString, QString>> task(const QString& listID, const QString& uid);
  // How many tasks of that summary the enabled task lists hold.
  int tasksCalled(const QString& summary);

 private:
  _ECalClient* connect(const QString& listID);
  QString commit(_ESource* source);

  _ESourceRegistry* registry_;
  QStringList made_;
};

}  // namespace minutari::test
