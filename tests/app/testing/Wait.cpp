#include "tests/app/testing/Wait.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace minutari::test {

bool waitFor(const std::function<bool()>& condition, int limitMs, std::chrono::milliseconds between) {
  if (condition()) return true;
  return wait_until([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
  }, std::chrono::milliseconds(limitMs), between);
}

void settleWork() {
  auto* pool = QThreadPool::globalInstance();
  do {
    pool->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  } while (pool->activeThreadCount() > 0);
}

void settleEvents() {
  bool reached = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
  if (!waitFor([&reached] { return reached; })) qFatal("settleEvents: the events queued before it were never handled");
}

}  // namespace minutari::test
