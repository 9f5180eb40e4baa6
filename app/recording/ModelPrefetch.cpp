#include "app/recording/ModelPrefetch.h"

#include "app/bridge/CoreValues.h"
#include "app/settings/ModelChoices.h"
#include "app/support/GuiThread.h"
#include "app/support/Logging.h"
#include "app/support/Published.h"

namespace minutari::app {

namespace {

using namespace std::chrono_literals;

constexpr auto modelPollInterval = 500ms;

}  // namespace

ModelPrefetch::ModelPrefetch(std::shared_ptr<RecordingClock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {}

ModelPrefetch::~ModelPrefetch() = default;

void ModelPrefetch::prefetchModel() {
  // Also while a prefetch is on its way and the core does not report it yet.
  if (prefetchInFlight_ || modelDownloadStatus_ == ModelDownloadStatus::checking ||
      modelDownloadStatus_ == ModelDownloadStatus::downloading)
    return;
  prefetchInFlight_ = true;
  modelPoll_ = clock_->repeat(modelPollInterval, [this] { readModelDownload(); });
  queue_.post([this] {
    const auto prefetched = takePathResult(ffi::model_prefetch_default(), u"model_prefetch_default");
    postTo(this, [this, prefetched] {
      prefetchInFlight_ = false;
      readModelDownload();
      modelPoll_.reset();
      if (prefetched) {
        publishAndAnnounce(this, modelDownloadError_, std::nullopt, &ModelPrefetch::modelDownloadChanged);
        qCInfo(lcRecordingController).noquote() << QStringLiteral("model ready at %1").arg(prefetched->shown());
        Q_EMIT modelsReady();
      } else {
        publishAndAnnounce(this, modelDownloadError_, prefetched.error(), &ModelPrefetch::modelDownloadChanged);
        qCWarning(lcRecordingController).noquote() << QStringLiteral("model prefetch failed: %1").arg(prefetched.error());
      }
    });
  });
}

void ModelPrefetch::refetchLostModel(const QString& reason) {
  if (modelDownloadStatus_ != ModelDownloadStatus::done || prefetchInFlight_) return;
  const ffi::SettingsFfi settings = ffi::settings_get();
  if (choiceFromCode<TranscriptionBackend>(settings.transcription_backend()) != TranscriptionBackend::local) return;
  if (statusFromCode(ffi::whisper_variant_status(settings.whisper_model())) == LocalModelStatus::ready) return;
  if (lostModelRefetched_) {
    publishAndAnnounce(this, modelDownloadError_, reason, &ModelPrefetch::modelDownloadChanged);
    publishAndAnnounce(this, modelDownloadStatus_, ModelDownloadStatus::failed, &ModelPrefetch::modelDownloadChanged);
    return;
  }
  lostModelRefetched_ = true;
  qCWarning(lcRecordingController).noquote()
      << QStringLiteral("the Whisper model is gone since a transcription failed (%1): fetching it again").arg(reason);
  prefetchModel();
}

void ModelPrefetch::readModelDownload() {
  publishAndAnnounce(this, modelDownloadProgress_, ffi::model_download_progress(), &ModelPrefetch::modelDownloadChanged);
  if (auto status = modelDownloadStatusFromRaw(ffi::model_download_status()))
    publishAndAnnounce(this, modelDownloadStatus_, *status, &ModelPrefetch::modelDownloadChanged);
}

}  // namespace minutari::app
