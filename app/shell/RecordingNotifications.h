#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace minutari::app {

class DesktopNotifications;

// Tells through desktop notifications what befell a recording while nobody had the popover open: a meeting
// recovered at start-up, a start that did not go ahead, a recording that ended before the user stopped it.
// With the popover open it says all of this itself, so nothing is posted. A notification about a meeting
// offers "Open", which shows that meeting in the library window.
class RecordingNotifications : public QObject {
  Q_OBJECT

 public:
  struct Services {
    std::function<bool()> popoverShown;
    std::function<void(const QString& meetingID)> openMeeting;
  };

  RecordingNotifications(DesktopNotifications& notifications, Services services, QObject* parent = nullptr);

  void recovered(const QString& meetingID);
  void startRefused(const QString& reason);
  void endedEarly(const QString& meetingID, const QString& reason);

 private:
  void post(const QString& summary, const QString& body, const std::optional<QString>& meetingID);
  void onActionInvoked(uint serverID, const QString& actionKey);

  DesktopNotifications& notifications_;
  Services services_;
  // The meeting each posted notification opens, by the server's id.
  std::map<uint, QString> meetings_;
};

}  // namespace minutari::app
