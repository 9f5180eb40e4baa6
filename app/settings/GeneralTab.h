#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace minutari::app {

class SettingsModel;

// Window recording, semantic search with the state of its model and indexing, the meeting applications
// to watch, running the first-launch setup again and the room the playback copies may take. Each switch
// hands its one value to the core at once.
// The meeting applications are kept in the library's database: in the demo library the section says that
// its changes stay in the demo library.
class GeneralTab : public QWidget {
  Q_OBJECT

 public:
  explicit GeneralTab(SettingsModel& model, bool demoLibrary = false, QWidget* parent = nullptr);

  QCheckBox* recordWindowSwitch() const { return recordWindow_; }
  QCheckBox* semanticSwitch() const { return semantic_; }
  QWidget* permissionWarning() const { return permissionWarning_; }
  QWidget* semanticStatusRow() const { return semanticRow_; }
  QLabel* semanticStatusText() const { return semanticText_; }
  QPushButton* semanticRetry() const { return semanticRetry_; }
  QComboBox* playbackCacheLimit() const { return cacheLimit_; }
  // Shown only in the demo library.
  QLabel* demoLibraryNote() const { return demoNote_; }
  struct AppRow {
    QWidget* row;
    QLabel* name;
    QLabel* id;
    QCheckBox* detect;
    QCheckBox* autoRecord;
  };
  const QList<AppRow>& appRows() const { return appRows_; }

 Q_SIGNALS:
  void runSetupAgainRequested();

 private:
  void showSwitches();
  void showSemanticState();
  void showMeetingApps();
  void showCacheLimit();
  AppRow makeAppRow();

  SettingsModel& model_;
  QCheckBox* recordWindow_;
  QWidget* permissionWarning_;
  QCheckBox* semantic_;
  QWidget* semanticRow_;
  QProgressBar* semanticProgress_;
  QLabel* semanticMark_;
  QLabel* semanticText_;
  QPushButton* semanticRetry_;
  QLabel* demoNote_ = nullptr;
  QComboBox* cacheLimit_;
  QVBoxLayout* appsLayout_;
  QList<AppRow> appRows_;
};

}  // namespace minutari::app
