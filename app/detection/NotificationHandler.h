#pragma once

#include "app/detection/MeetingPrompts.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace minutari::app {

class DesktopNotifications;

// The application's meeting prompts and notices, as desktop notifications with actions. A prompt that
// nobody answers counts as answered after its time-out: the recording then starts, as its text promises.
class NotificationHandler : public QObject, public MeetingPrompts {
  Q_OBJECT
  Q_PROPERTY(AuthorizationStatus authorizationStatus READ authorizationStatus NOTIFY authorizationStatusChanged)

 public:
  // Notifications with actions can be shown (authorized) or not (denied: no server, or one without actions).
  enum class AuthorizationStatus { notDetermined, denied, authorized };
  Q_ENUM(AuthorizationStatus)

  static constexpr std::chrono::seconds autoStartTimeout{30};

  explicit NotificationHandler(DesktopNotifications& notifications,
                               std::chrono::milliseconds promptTimeout = autoStartTimeout, QObject* parent = nullptr);
  ~NotificationHandler() override;

  // Follows the user's answers to prompts and reads the permission; again at no cost.
  void bootstrap();
  // From now on reads the permission again whenever another program takes over the desktop's
  // notifications, or none does, and whenever this application becomes active.
  void refreshOnActivation();
  void refreshAuthorizationStatus(std::function<void(AuthorizationStatus)> completion = {});
  AuthorizationStatus authorizationStatus() const { return authorizationStatus_; }

  void postMeetingPrompt(const QString& bundleID, const QString& appName, Answer answer) override;
  void postAutoStarted(const QString& appName) override;
  void withdrawPrompt(const QString& bundleID) override;

  // The desktop's notification settings; logs when the desktop has none to open.
  static void openSystemSettings();

  // The answer an action key of the prompt gives.
  static Choice choiceFor(const QString& actionKey);

 Q_SIGNALS:
  void authorizationStatusChanged(minutari::app::NotificationHandler::AuthorizationStatus status);

 private:
  struct PendingPrompt {
    QString identifier;
    std::optional<uint> serverID;
    // Owned by the handler; released when the prompt ends.
    QTimer* timer;
    Answer answer;
  };

  void onPosted(const QString& bundleID, const QString& identifier, uint serverID);
  void onActionInvoked(uint serverID, const QString& actionKey);
  void onTimedOut(const QString& bundleID);
  std::optional<PendingPrompt> takePending(const QString& bundleID);
  bool aPromptAwaitsItsID() const;
  void forgetEarlyActionsOnceNoIDIsAwaited();

  DesktopNotifications& notifications_;
  std::chrono::milliseconds promptTimeout_;
  AuthorizationStatus authorizationStatus_ = AuthorizationStatus::notDetermined;
  std::map<QString, PendingPrompt> pending_;
  // Actions on notifications not yet known by their id, kept while a prompt still waits for its id: the
  // server's answer to a post can be handled after a click on what it posted.
  std::vector<std::pair<uint, QString>> earlyActions_;
};

}  // namespace minutari::app
