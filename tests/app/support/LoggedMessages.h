#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace minutari::app {

// The messages logged while it lives, from any thread. One at a time.
class LoggedMessages {
 public:
  LoggedMessages();
  ~LoggedMessages();
  LoggedMessages(const LoggedMessages&) = delete;
  LoggedMessages& operator=(const LoggedMessages&) = delete;

  bool contains(const QString& part);

 private:
  static LoggedMessages*& current();

  QtMessageHandler previous_;
  std::mutex mutex_;
  QStringList texts_;
};

}  // namespace minutari::app
