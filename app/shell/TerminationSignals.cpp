#include "app/shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace minutari::app {

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

int pipeEnds[2] = {-1, -1};
unsigned graceSeconds = 0;
// The signal that began the quit; 0 before any.
std::atomic<int> firstSignal{0};

// Only async-signal-safe calls in the handlers.
void onSignal(int signal) {
  int first = 0;
  if (!firstSignal.compare_exchange_strong(first, signal)) {
    if (first == signal) _exit(128 + signal);
    return;
  }
  ::alarm(graceSeconds);
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

void onGraceOver(int) { _exit(128 + firstSignal.load()); }

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::chrono::seconds grace, QObject* parent) : QObject(parent) {
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
  graceSeconds = static_cast<unsigned>(grace.count());
  install(SIGALRM, onGraceOver);
  for (const int signal : handled) install(signal, onSignal);
}

TerminationSignals::~TerminationSignals() {
  for (const int signal : handled) std::signal(signal, SIG_DFL);
  ::alarm(0);
  std::signal(SIGALRM, SIG_DFL);
  notifier_.reset();
  for (int& end : pipeEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  firstSignal = 0;
}

void TerminationSignals::readPipe() {
  unsigned char byte = 0;
  while (::read(pipeEnds[0], &byte, 1) == 1) Q_EMIT received(byte);
}

}  // namespace minutari::app
