#pragma once

#include <QObject>
#include <utility>

namespace minutari::app {

// Writes a published property of `owner` and tells its observers, only when the value changes.
template <class Owner, class T, class U>
void publish(Owner* owner, T& field, U&& value, void (Owner::*changed)()) {
  if (field == value) return;
  field = std::forward<U>(value);
  Q_EMIT(owner->*changed)();
}

}  // namespace minutari::app
