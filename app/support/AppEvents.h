#pragma once

#include <QObject>
#include <QString>

namespace minutari::app {

// Happenings that several windows react to and that no single owner can forward: the one app-wide
// instance lives on the GUI thread; emit from there.
class AppEvents : public QObject {
  Q_OBJECT

 public:
  static AppEvents& instance();

 Q_SIGNALS:
  // Names read from a meeting's window video were stored; whoever shows that meeting re-reads it.
  void videoNamesUpdated(const QString& meetingID);
};

}  // namespace minutari::app
