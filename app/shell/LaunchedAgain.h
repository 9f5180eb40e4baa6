#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace minutari::app {

// One running instance per user and library folder: a later launch tells the running instance, which
// listens once its interface is up, and ends.
class LaunchedAgain : public QObject {
  Q_OBJECT

 public:
  // `name` tells apart the users and library folders that may each have an instance of their own.
  explicit LaunchedAgain(QString name = nameForThisUser(), QObject* parent = nullptr);

  // True when an instance already runs and has been told.
  bool handOverToRunningInstance();
  void listen();
  // Before this instance starts its successor, which must not hand over to it.
  void stopListening();

  static QString nameForThisUser();

 Q_SIGNALS:
  void launched();

 private:
  QString name_;
  QLocalServer server_;
};

}  // namespace minutari::app
