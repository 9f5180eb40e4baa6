#pragma once

#include <QObject>
#include <utility>

namespace minutari::app {

// Writes a published property of `owner` and tells its observers, only when the value changes. True when it
// changed.
template <class Owner, class T, class U>
bool publish(Owner* owner, T& field, U&& value, void (Owner::*changed)()) {
  if (field == value) return false;
  field = std::forward<U>(value);
  Q_EMIT(owner->*changed)();
  return true;
}

// The same for an owner whose `changed()` also tells of a change of any of its published values.
template <class Owner, class T, class U>
void publishAndAnnounce(Owner* owner, T& field, U&& value, void (Owner::*changed)()) {
  if (publish(owner, field, std::forward<U>(value), changed)) Q_EMIT owner->changed();
}

}  // namespace minutari::app
