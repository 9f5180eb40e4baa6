#pragma once

#include "app/support/GuiThread.h"

#include <QThreadPool>

#include <utility>

namespace minutari::app {

// Runs `work` on the global pool and hands its result to `apply` on the receiver's thread, unless the
// receiver is gone by then.
template <class Receiver, class Work, class Apply>
void runOnPool(Receiver* receiver, Work work, Apply apply) {
  QPointer<Receiver> guard(receiver);
  QThreadPool::globalInstance()->start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
    auto result = work();
    if (!guard) return;
    postTo(guard.data(), [apply = std::move(apply), result = std::move(result)]() mutable { apply(std::move(result)); });
  });
}

}  // namespace minutari::app
