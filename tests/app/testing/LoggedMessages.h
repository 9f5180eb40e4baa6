#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

namespace minutari::test {

// The messages logged while it lives, from any thread.
class LoggedMessages {
 public:
  LoggedMessages();
  ~LoggedMessages();
  LoggedMessages(const LoggedMessages&) = delete;
  LoggedMessages& operator=(const LoggedMessages&) = delete;

  bool contains(const QString& part);
  int count(const QString& part);
  QStringList texts();

 private:
  QtMessageHandler previous_;
  std::mutex mutex_;
  QStringList texts_;
};

}  // namespace minutari::test
