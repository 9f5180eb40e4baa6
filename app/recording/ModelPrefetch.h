#pragma once

#include "app/recording/RecordingClock.h"
#include "app/recording/RecordingStates.h"
#include "app/support/SerialQueue.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace minutari::app {

// Fetches the default speech model ahead of the first transcription, off the GUI thread, and follows the
// core's download of it while it runs. Lives on the GUI thread.
class ModelPrefetch : public QObject {
  Q_OBJECT
  Q_PROPERTY(ModelDownloadStatus modelDownloadStatus READ modelDownloadStatus NOTIFY modelDownloadChanged)
  Q_PROPERTY(float modelDownloadProgress READ modelDownloadProgress NOTIFY modelDownloadChanged)
  Q_PROPERTY(std::optional<QString> modelDownloadError READ modelDownloadError NOTIFY modelDownloadChanged)

 public:
  explicit ModelPrefetch(std::shared_ptr<RecordingClock> clock, QObject* parent = nullptr);
  ~ModelPrefetch() override;

  // Does nothing while a prefetch is on its way.
  void prefetchModel();

  ModelDownloadStatus modelDownloadStatus() const { return modelDownloadStatus_; }
  float modelDownloadProgress() const { return modelDownloadProgress_; }
  std::optional<QString> modelDownloadError() const { return modelDownloadError_; }

 Q_SIGNALS:
  // Any published value changed.
  void changed();
  void modelDownloadChanged();

 private:
  void readModelDownload();

  std::shared_ptr<RecordingClock> clock_;
  ModelDownloadStatus modelDownloadStatus_ = ModelDownloadStatus::idle;
  float modelDownloadProgress_ = 0.0F;
  std::optional<QString> modelDownloadError_;
  bool prefetchInFlight_ = false;
  std::unique_ptr<RecordingClock::Timer> modelPoll_;
  // Last, so that it is destroyed first: a prefetch still queued runs while everything else exists.
  SerialQueue queue_{QStringLiteral("ModelPrefetch")};
};

}  // namespace minutari::app
