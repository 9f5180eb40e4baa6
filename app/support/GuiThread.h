#pragma once

#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace minutari::app {

// Runs `work` on the thread of `receiver` (the GUI thread for every published object), later, and only if
// the receiver still exists then.
template <class Receiver, class Work>
void postTo(Receiver* receiver, Work&& work) {
  QPointer<Receiver> guard(receiver);
  QMetaObject::invokeMethod(
      receiver,
      [guard, work = std::forward<Work>(work)]() mutable {
        if (guard) work();
      },
      Qt::QueuedConnection);
}

}  // namespace minutari::app
