#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace minutari::app {

// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C, a closed terminal) as a Qt signal on the GUI
// thread, so the application can end the way the user's Quit ends it. The handler only writes the signal's
// number into a pipe the event loop watches; a second signal ends the process at once, from the handler.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers for this process; one instance at a time.
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 Q_SIGNALS:
  void received(int signal);

 private:
  void readPipe();

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace minutari::app
