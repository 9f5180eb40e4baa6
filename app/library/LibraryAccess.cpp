#include "app/library/LibraryAccess.h"

#include "app/bridge/CoreValues.h"

namespace minutari::app::LibraryAccess {

std::optional<QString> problem() {
  QString reason = takeText(ffi::library_unavailable_reason());
  if (reason.isEmpty()) return std::nullopt;
  return reason;
}

}  // namespace minutari::app::LibraryAccess
