#pragma once

#include "app/onboarding/OnboardingModel.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace minutari::app {

class StatusBadge;

// The first page: what the application does and what the setup covers.
QWidget* makeWelcomePage(QWidget* parent);

// A permission's page: title, explanation, where the permission stands, and the controls its state
// offers: the request, a check again, the desktop's settings, or a spinner while a check runs.
class PermissionPage : public QWidget {
  Q_OBJECT

 public:
  struct Texts {
    QString title;
    QString blurb;
    QString requestLabel;
    // The kind handed to `openSystemSettings`.
    QString settingsKind;
  };

  PermissionPage(OnboardingModel& model, OnboardingModel::Permission permission, Texts texts,
                 std::function<void()> request, QWidget* parent = nullptr);

  static PermissionPage* microphone(OnboardingModel& model, QWidget* parent);
  static PermissionPage* audioCapture(OnboardingModel& model, QWidget* parent);
  static PermissionPage* notifications(OnboardingModel& model, QWidget* parent);

  StatusBadge* badge() const { return badge_; }
  QPushButton* requestButton() const { return request_; }
  QPushButton* recheckButton() const { return recheck_; }
  QPushButton* openSettingsButton() const { return openSettings_; }
  QWidget* waiting() const { return waiting_; }

 private:
  // The row's controls change with the state; a focus in the row stays there, on the control shown now (the
  // waiting note while the system is asked), and does not go on to the window's next control.
  void showState();

  OnboardingModel& model_;
  OnboardingModel::Permission permission_;
  QString settingsKind_;
  StatusBadge* badge_;
  QPushButton* request_;
  QPushButton* openSettings_;
  QPushButton* recheck_;
  QWidget* waiting_;
  QWidget* controls_;
};

// Whether to record the meeting window, and whether windows can be captured here.
class ScreenRecordingPage : public QWidget {
  Q_OBJECT

 public:
  ScreenRecordingPage(OnboardingModel& model, QWidget* parent = nullptr);

  QCheckBox* recordWindow() const { return recordWindow_; }
  QWidget* statusRow() const { return status_; }
  StatusBadge* badge() const { return badge_; }
  QWidget* actions() const { return actions_; }
  QPushButton* openSettingsButton() const { return openSettings_; }
  QPushButton* recheckButton() const { return recheck_; }

 private:
  void showState();

  OnboardingModel& model_;
  QCheckBox* recordWindow_;
  QWidget* status_;
  StatusBadge* badge_;
  QWidget* actions_;
  QPushButton* openSettings_;
  QPushButton* recheck_;
};

}  // namespace minutari::app
