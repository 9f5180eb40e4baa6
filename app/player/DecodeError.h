#pragma once

#include <QString>

namespace minutari::app {

// Why the playback copies of a meeting's tracks could not be made.
struct DecodeError {
  QString message;

  // The error as a diagnostic: DecodeError(message: "…") with quotes, apostrophes and backslashes escaped
  // and control characters written as escapes, so the whole message stays on one readable line.
  QString diagnostic() const;
};

}  // namespace minutari::app
