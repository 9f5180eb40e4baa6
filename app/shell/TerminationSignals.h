#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QSocketNotifier;

namespace minutari::app {

// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C, a closed terminal) as a Qt signal on the GUI
// thread, so the application can end the way the user's Quit ends it. The handler only writes the signal's
// number into a pipe the event loop watches. A session that ends sends more than one kind (SIGTERM, then
// SIGHUP as the terminal goes): those belong to the one quit under way. The same signal again, or a quit
// still not done after `grace`, ends the process at once, from the handler.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds defaultGrace{10};

  // Installs the handlers for this process; one instance at a time.
  explicit TerminationSignals(std::chrono::seconds grace = defaultGrace, QObject* parent = nullptr);
  ~TerminationSignals() override;

 Q_SIGNALS:
  void received(int signal);

 private:
  void readPipe();

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace minutari::app
