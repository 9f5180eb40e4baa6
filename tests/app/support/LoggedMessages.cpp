#include "tests/app/support/LoggedMessages.h"

#include <algorithm>

namespace minutari::app {

LoggedMessages::LoggedMessages() {
  current() = this;
  previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(current()->mutex_);
    current()->texts_.append(text);
  });
}

LoggedMessages::~LoggedMessages() {
  qInstallMessageHandler(previous_);
  current() = nullptr;
}

bool LoggedMessages::contains(const QString& part) {
  std::lock_guard lock(mutex_);
  return std::ranges::any_of(texts_, [&](const QString& text) { return text.contains(part); });
}

LoggedMessages*& LoggedMessages::current() {
  static LoggedMessages* instance = nullptr;
  return instance;
}

}  // namespace minutari::app
