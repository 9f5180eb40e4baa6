#include "tests/app/testing/LoggedMessages.h"

#include <algorithm>

namespace minutari::test {

namespace {

LoggedMessages*& current() {
  static LoggedMessages* instance = nullptr;
  return instance;
}

}  // namespace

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

bool LoggedMessages::contains(const QString& part) { return count(part) > 0; }

int LoggedMessages::count(const QString& part) {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::ranges::count_if(texts_, [&](const QString& text) { return text.contains(part); }));
}

QStringList LoggedMessages::texts() {
  std::lock_guard lock(mutex_);
  return texts_;
}

}  // namespace minutari::test
