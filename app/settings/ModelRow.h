#pragma once

#include "app/settings/ModelDownloads.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace minutari::app {

// One downloadable model in a list of choices: a selection button enabled once the model is on disk, the
// title with an "Active" badge, a description, the memory verdict, the download state with a progress
// bar while downloading, and a trailing "Download", spinner, check mark or "Retry". The first-run pages
// use a compact form: no download line, a memory line only when the model is tight or too big, small
// buttons and no tooltip.
class ModelRow : public QWidget {
  Q_OBJECT

 public:
  enum class Form { settings, onboarding };

  // What a row says of its model whatever the core reports: a description and the nominal download size.
  struct Facts {
    const char* description;
    int approxMegabytes;
  };
  struct Content {
    QString title;
    Facts facts;
    bool active = false;
    ModelDownload download;
    int64_t physicalMemory = 0;
  };

  explicit ModelRow(QWidget* parent = nullptr, Form form = Form::settings);
  void showContent(const Content& content);

  QRadioButton* selectButton() const { return select_; }
  QPushButton* downloadButton() const { return download_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* ramLabel() const { return ram_; }
  QLabel* activeBadge() const { return badge_; }
  QProgressBar* progressBar() const { return progress_; }

 Q_SIGNALS:
  void chosen();
  void downloadRequested();

 private:
  Form form_;
  QRadioButton* select_;
  QLabel* title_;
  QLabel* badge_;
  QLabel* description_;
  QLabel* ramMark_;
  QLabel* ram_;
  QLabel* status_;
  QProgressBar* progress_;
  QPushButton* download_;
  QProgressBar* spinner_;
  QLabel* readyMark_;
};

}  // namespace minutari::app
