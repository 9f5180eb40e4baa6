#include "app/settings/SettingsModel.h"

#include "app/platform/x11/ScreenCaptureAccess.h"
#include "app/support/Logging.h"
#include "app/support/PoolJob.h"

#include <QCollator>

#include <algorithm>
#include <tuple>
#include <unistd.h>

namespace minutari::app {

namespace {

const QString anthropic = QStringLiteral("anthropic");
const QString openai = QStringLiteral("openai");

int64_t physicalMemoryOfThisMachine() {
  return static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<int64_t>(sysconf(_SC_PAGE_SIZE));
}

QString& keyOf(SettingsValues& values, const QString& provider) {
  return provider == anthropic ? values.anthropicKey : values.openaiKey;
}

}  // namespace

SettingsModel::Machine SettingsModel::thisMachine() {
  static KeychainStore keychain;
  return {&keychain, screenCaptureAvailable, McpRegistration::forThisUser(), physicalMemoryOfThisMachine()};
}

SettingsModel::SettingsModel(Machine machine, QObject* parent)
    : QObject(parent),
      machine_(std::move(machine)),
      defaultSummaryPrompt_(takeText(ffi::default_summary_prompt())),
      defaultSpeakerIdPrompt_(takeText(ffi::default_speaker_id_prompt())),
      defaultCategoryPrompt_(takeText(ffi::default_category_prompt())),
      whisperPoll_(this, [this] { refreshAllWhisperStatuses(); }, [this] { return anyDownloading(whisper_); }),
      qwenPoll_(this, [this] { refreshAllQwenStatuses(); }, [this] { return anyDownloading(qwen_); }),
      localPoll_(this, [this] { refreshLocalStatus(); }, [this] { return local_.status == LocalModelStatus::downloading; }),
      semanticPoll_(this, [this] { refreshSemanticStatus(); }, [this] { return semantic_.inProgress(); }) {
  serverCheck_.setSingleShot(true);
  serverCheck_.setInterval(std::chrono::milliseconds(800));
  connect(&serverCheck_, &QTimer::timeout, this, [this] { runProbe(&SettingsModel::check); });
}

void SettingsModel::loadKey(const QString& provider, QString& key) {
  const StoredKey stored = machine_.keys->get(provider);
  if (stored.state == StoredKey::State::unavailable) {
    unreadKeys_.insert(provider);
  } else {
    unreadKeys_.remove(provider);
  }
  key = stored.value;
}

void SettingsModel::loadFromDisk() {
  SettingsValues loaded = valuesFromCore(ffi::settings_get(), values_);
  loadKey(anthropic, loaded.anthropicKey);
  loadKey(openai, loaded.openaiKey);
  values_ = loaded;
  Q_EMIT valuesChanged();
  // A key that could not be read is unknown, not empty: the core keeps whatever it holds.
  for (const QString& provider : {anthropic, openai}) {
    if (!unreadKeys_.contains(provider)) {
      (void)takeResult(ffi::settings_set_api_key(provider.toStdString(), keyOf(values_, provider).toStdString()),
                       u"settings_set_api_key");
    }
  }
  recordWindow_ = ffi::settings_record_window();
  screenRecordingPermission_ = machine_.screenCaptureAvailable();
  semanticSearchEnabled_ = ffi::settings_semantic_search_enabled();
  playbackCacheLimitBytes_ = ffi::settings_playback_cache_limit_bytes();
  Q_EMIT switchesChanged();
  refreshSemanticStatus();
  refreshAllWhisperStatuses();
  refreshAllQwenStatuses();
  refreshMeetingApps();
}

void SettingsModel::save() {
  std::ignore = writeValuesToCore(values_);
  const QList<QString> providers{anthropic, openai};
  for (const QString& provider : providers) {
    if (!unreadKeys_.contains(provider)) machine_.keys->set(provider, keyOf(values_, provider));
  }
  for (const QString& provider : providers) {
    if (!unreadKeys_.contains(provider)) {
      (void)takeResult(ffi::settings_set_api_key(provider.toStdString(), keyOf(values_, provider).toStdString()),
                       u"settings_set_api_key");
    }
  }
}

void SettingsModel::setValues(const SettingsValues& values) {
  if (values == values_) return;
  if (values.anthropicKey != values_.anthropicKey) unreadKeys_.remove(anthropic);
  if (values.openaiKey != values_.openaiKey) unreadKeys_.remove(openai);
  const bool otherServer = values.localServerURL != values_.localServerURL;
  values_ = values;
  Q_EMIT valuesChanged();
  if (otherServer) forgetLocalServer();
}

// What was found at the address before says nothing of the new one; the new one is checked once the typing
// has paused.
void SettingsModel::forgetLocalServer() {
  localServerReachable_.reset();
  localServerModels_.clear();
  if (values_.backend == SummaryBackend::localServer) {
    serverCheck_.start();
  } else {
    serverCheck_.stop();
  }
  Q_EMIT localServerChanged();
}

void SettingsModel::setServerCheckDelay(std::chrono::milliseconds delay) { serverCheck_.setInterval(delay); }

void SettingsModel::setRecordWindow(bool on) {
  recordWindow_ = on;
  const CoreOutcome outcome = takeResult(ffi::settings_set_record_window(on), u"settings_set_record_window");
  if (!outcome.ok) recordWindow_ = ffi::settings_record_window();
  screenRecordingPermission_ = machine_.screenCaptureAvailable();
  Q_EMIT switchesChanged();
}

void SettingsModel::setSemanticSearchEnabled(bool on) {
  semanticSearchEnabled_ = on;
  const CoreOutcome outcome =
      takeResult(ffi::settings_set_semantic_search_enabled(on), u"settings_set_semantic_search_enabled");
  if (!outcome.ok) semanticSearchEnabled_ = ffi::settings_semantic_search_enabled();
  Q_EMIT switchesChanged();
  if (on) {
    semanticPoll_.start();
  } else {
    semanticPoll_.stop();
  }
}

void SettingsModel::setPlaybackCacheLimitBytes(int64_t bytes) {
  std::ignore = takeResult(ffi::settings_set_playback_cache_limit_bytes(bytes), u"settings_set_playback_cache_limit_bytes");
  playbackCacheLimitBytes_ = ffi::settings_playback_cache_limit_bytes();
  Q_EMIT switchesChanged();
}

void SettingsModel::refreshMeetingApps() {
  QList<MeetingApp> apps = takeRecords(ffi::detection_list_apps());
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::ranges::stable_sort(apps, [&](const MeetingApp& a, const MeetingApp& b) { return collator.compare(a.name, b.name) < 0; });
  meetingApps_ = apps;
  Q_EMIT meetingAppsChanged();
}

void SettingsModel::updateMeetingApp(const MeetingApp& app, const std::function<void(MeetingApp&)>& change) {
  const auto row = std::ranges::find(meetingApps_, app);
  if (row == meetingApps_.end()) return;
  change(*row);
  Q_EMIT meetingAppsChanged();
}

void SettingsModel::setMeetingAppEnabled(const MeetingApp& app, bool on) {
  if (!takeResult(ffi::detection_set_enabled(app.bundleID.toStdString(), on),
                  QStringLiteral("detection_set_enabled(%1)").arg(app.bundleID))
           .ok) {
    return;
  }
  updateMeetingApp(app, [&](MeetingApp& row) {
    row.enabled = on;
    if (on || !row.autoRecord) return;
    (void)takeResult(ffi::detection_set_auto_record(app.bundleID.toStdString(), false), u"detection_set_auto_record");
    row.autoRecord = false;
  });
}

void SettingsModel::setMeetingAppAutoRecord(const MeetingApp& app, bool on) {
  if (!takeResult(ffi::detection_set_auto_record(app.bundleID.toStdString(), on),
                  QStringLiteral("detection_set_auto_record(%1)").arg(app.bundleID))
           .ok) {
    return;
  }
  updateMeetingApp(app, [&](MeetingApp& row) { row.autoRecord = on; });
}

RamFit SettingsModel::ramFit(WhisperVariantChoice variant) const {
  return ramFitFor(downloadOf(whisper_, variant).ramRequired, machine_.physicalMemory);
}

RamFit SettingsModel::ramFit(QwenVariantChoice variant) const {
  return ramFitFor(downloadOf(qwen_, variant).ramRequired, machine_.physicalMemory);
}

void SettingsModel::refreshAllWhisperStatuses() {
  whisper_ = readWhisperDownloads();
  Q_EMIT whisperDownloadsChanged();
}

void SettingsModel::refreshAllQwenStatuses() {
  qwen_ = readQwenDownloads();
  Q_EMIT qwenDownloadsChanged();
}

void SettingsModel::refreshLocalStatus() {
  local_ = readSelectedLocalModel();
  Q_EMIT localModelChanged();
}

void SettingsModel::refreshSemanticStatus() {
  semantic_ = readSemanticState();
  Q_EMIT semanticChanged();
}

void SettingsModel::downloadWhisperVariant(WhisperVariantChoice variant) {
  if (takeResult(ffi::whisper_variant_start_download(codeOf(variant)),
                 QStringLiteral("whisper_variant_start_download(%1)").arg(codeOf(variant)))
          .ok) {
    whisperPoll_.start();
  }
}

void SettingsModel::downloadQwenVariant(QwenVariantChoice variant) {
  if (takeResult(ffi::qwen_variant_start_download(codeOf(variant)),
                 QStringLiteral("qwen_variant_start_download(%1)").arg(codeOf(variant)))
          .ok) {
    qwenPoll_.start();
  }
}

SettingsModel::ProbeAnswer SettingsModel::probe(const QString& address) {
  QStringList models = takeTexts(ffi::local_server_list_models(address.toStdString()));
  if (!models.isEmpty()) return {address, models};
  const QString found = takeText(ffi::local_server_autodetect());
  if (found.isEmpty()) return {};
  return {found, takeTexts(ffi::local_server_list_models(found.toStdString()))};
}

SettingsModel::ProbeAnswer SettingsModel::check(const QString& address) {
  QStringList models = takeTexts(ffi::local_server_list_models(address.toStdString()));
  return {models.isEmpty() ? QString() : address, models};
}

void SettingsModel::probeLocalServer() {
  if (probesRunning_ > 0) return;
  runProbe(&SettingsModel::probe);
}

void SettingsModel::runProbe(ProbeAnswer (*how)(const QString&)) {
  ++probesRunning_;
  Q_EMIT localServerChanged();
  const QString address = values_.localServerURL;
  runOnPool(this, [address, how] { return how(address); },
            [this, address](const ProbeAnswer& answer) { applyProbe(address, answer); });
}

void SettingsModel::applyProbe(const QString& probed, const ProbeAnswer& answer) {
  --probesRunning_;
  // The user typed another address meanwhile: this answer is about one they no longer want.
  if (values_.localServerURL != probed) {
    Q_EMIT localServerChanged();
    return;
  }
  if (!answer.address.isEmpty()) {
    SettingsValues found = values_;
    found.localServerURL = answer.address;
    if (!answer.models.contains(found.localServerModel)) found.localServerModel = answer.models.value(0);
    setValues(found);
    save();
  }
  // Whatever address the answer settled on has just been looked at.
  serverCheck_.stop();
  localServerReachable_ = !answer.address.isEmpty();
  localServerModels_ = answer.models;
  Q_EMIT localServerChanged();
}

std::optional<QString> SettingsModel::installMCPIntoLMStudio() {
  auto error = machine_.mcp.install();
  if (!error) Q_EMIT integrationChanged();
  return error;
}

}  // namespace minutari::app
