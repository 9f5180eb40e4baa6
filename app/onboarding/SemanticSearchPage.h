#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace minutari::app {

class OnboardingModel;

// Search by meaning: switched on at the first visit of a run, and the state of the embedding model's
// download and of the library's indexing while it is on.
class SemanticSearchPage : public QWidget {
  Q_OBJECT

 public:
  explicit SemanticSearchPage(OnboardingModel& model, QWidget* parent = nullptr);

  QCheckBox* enableSwitch() const { return enable_; }
  QWidget* statusRow() const { return status_; }
  QLabel* statusText() const { return text_; }
  QProgressBar* progressBar() const { return progress_; }
  QPushButton* retryButton() const { return retry_; }

 private:
  void appeared();
  void showState();

  OnboardingModel& model_;
  QCheckBox* enable_;
  QWidget* status_;
  QProgressBar* progress_;
  QLabel* mark_;
  QLabel* text_;
  QPushButton* retry_;
};

}  // namespace minutari::app
