#pragma once

#include <QString>

namespace minutari::app::FailureWords {

// A failure as the user reads it. The core's errors are chains of contexts ("ensure model: model HTTP GET:
// Couldn't connect to server: Failed to connect to huggingface.co port 443 …"); the few causes a user can act
// on are named in plain words with what to do, every other one is shown as it is (the core already cuts a
// server's JSON error body to its message).
struct Plain {
  // "no connection to huggingface.co"
  QString reason;
  // "Check your connection, then Retry."; empty when there is nothing to advise.
  QString advice;

  // "<what failed>: <reason>. <advice>"
  QString sentence(const QString& whatFailed) const;
};

Plain plain(const QString& chain);

}  // namespace minutari::app::FailureWords
