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
  // A transcription failed for `reason`. When the Whisper model a prefetch had brought is no longer on disk
  // (a model found damaged at use is deleted), it is fetched again by itself, once per start: a host that
  // keeps sending a damaged file is not asked again and again. After that the loss is shown as a failure,
  // with its Retry.
  void refetchLostModel(const QString& reason);

  ModelDownloadStatus modelDownloadStatus() const { return modelDownloadStatus_; }
  float modelDownloadProgress() const { return modelDownloadProgress_; }
  std::optional<QString> modelDownloadError() const { return modelDownloadError_; }

 Q_SIGNALS:
  // Any published value changed.
  void changed();
  void modelDownloadChanged();
  // A prefetch brought every model it fetches; the core has queued the meetings that waited for one.
  void modelsReady();

 private:
  void readModelDownload();

  std::shared_ptr<RecordingClock> clock_;
  ModelDownloadStatus modelDownloadStatus_ = ModelDownloadStatus::idle;
  float modelDownloadProgress_ = 0.0F;
  std::optional<QString> modelDownloadError_;
  bool prefetchInFlight_ = false;
  bool lostModelRefetched_ = false;
  std::unique_ptr<RecordingClock::Timer> modelPoll_;
  // Last, so that it is destroyed first: a prefetch still queued runs while everything else exists.
  SerialQueue queue_{QStringLiteral("ModelPrefetch")};
};

}  // namespace minutari::app
