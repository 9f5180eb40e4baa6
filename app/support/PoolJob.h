#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace minutari::app {

// Runs `work` on the global pool and hands its result to `apply` on the GUI thread, where `receiver` lives,
// unless the receiver is gone by then. Whether it is gone is asked on the GUI thread only: asked on the pool,
// the receiver could be destroyed between the question and the posting.
template <class Receiver, class Work, class Apply>
void runOnPool(Receiver* receiver, Work work, Apply apply) {
  QPointer<Receiver> guard(receiver);
  QThreadPool::globalInstance()->start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
    auto result = work();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, apply = std::move(apply), result = std::move(result)]() mutable {
          if (guard) apply(std::move(result));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace minutari::app
