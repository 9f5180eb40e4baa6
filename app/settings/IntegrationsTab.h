#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace minutari::app {

class SettingsModel;

// The MCP server for AI assistants: registering it with LM Studio, and copying its entry for other apps.
class IntegrationsTab : public QWidget {
  Q_OBJECT

 public:
  // How long the copy button says "Copied!"; tests shorten it.
  explicit IntegrationsTab(SettingsModel& model, int copiedMs = 2000, QWidget* parent = nullptr);

  QLabel* lmStudioState() const { return state_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* copyButton() const { return copy_; }
  QLabel* installError() const { return error_; }
  QLabel* serverMissing() const { return serverMissing_; }

  // The section reads the file system whenever it is drawn.
  void showState();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SettingsModel& model_;
  int copiedMs_;
  QLabel* state_;
  QPushButton* add_;
  QPushButton* copy_;
  QLabel* error_;
  QLabel* serverMissing_;
};

}  // namespace minutari::app
