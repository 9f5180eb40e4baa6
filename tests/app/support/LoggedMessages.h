#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <mutex>

namespace minutari::app {

// The messages logged while it lives, from any thread.
class LoggedMessages {
 public:
  LoggedMessages() {
    current() = this;
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      std::lock_guard lock(current()->mutex_);
      current()->texts_.append(text);
    });
  }
  ~LoggedMessages() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  bool contains(const QString& part) {
    std::lock_guard lock(mutex_);
    return std::ranges::any_of(texts_, [&](const QString& text) { return text.contains(part); });
  }
  QStringList texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  static LoggedMessages*& current() {
    static LoggedMessages* instance = nullptr;
    return instance;
  }
  QtMessageHandler previous_;
  std::mutex mutex_;
  QStringList texts_;
};

}  // namespace minutari::app
