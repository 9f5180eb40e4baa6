#pragma once

#include <QWidget>

class QTabWidget;

namespace minutari::app {

class GeneralTab;
class IntegrationsTab;
class SettingsModel;
class SummaryTab;
class TranscriptionTab;
class UserDefaults;

// The settings window: four tabs over one settings model. Each time it is shown it refreshes the models'
// state and follows what is downloading or indexing; hidden, it follows nothing. Its size and place are
// kept in the user's defaults. Ctrl+Tab and Ctrl+PageDown (with Shift, and Ctrl+PageUp, backwards) switch the
// tabs from anywhere in it; Esc and Ctrl+W close it. Closed with a prompt edited and not saved, it asks whether
// to save or drop the edit, or to stay open; the application's Quit asks the same.
class SettingsWindow : public QWidget {
  Q_OBJECT

 public:
  SettingsWindow(SettingsModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  GeneralTab* general() const { return general_; }
  TranscriptionTab* transcription() const { return transcription_; }
  SummaryTab* summary() const { return summary_; }
  IntegrationsTab* integrations() const { return integrations_; }

  // Asks, over this window brought to the front, whether the prompt edits not saved are saved or dropped, and
  // does so; nothing when there are none. False when the user would rather keep the window open.
  bool settleUnsavedPrompts();

 Q_SIGNALS:
  // "Run setup again": whoever runs the onboarding answers it; this window stays open.
  void runSetupAgainRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void addKeys();

  SettingsModel& model_;
  UserDefaults& defaults_;
  QTabWidget* tabs_;
  GeneralTab* general_;
  TranscriptionTab* transcription_;
  SummaryTab* summary_;
  IntegrationsTab* integrations_;
};

}  // namespace minutari::app
