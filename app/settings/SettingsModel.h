#pragma once

#include "app/bridge/CoreRecords.h"
#include "app/platform/secrets/KeychainStore.h"
#include "app/settings/McpRegistration.h"
#include "app/settings/ModelDownloads.h"
#include "app/settings/SelfStoppingPoll.h"
#include "app/settings/SettingsValues.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace minutari::app {

// The one model behind the settings window and the onboarding: the core's settings and the API keys
// edited as `values()`, the switches that reach the core at once, the meeting applications to watch, the
// download state of the local models with the polls that follow it, the local model server's probe and
// the registration of the MCP server. Creating it reads no settings: `loadFromDisk()` does.
class SettingsModel : public QObject {
  Q_OBJECT

 public:
  // What the model uses of this machine; tests give their own.
  struct Machine {
    KeyStore* keys;
    std::function<bool()> screenCaptureAvailable;
    McpRegistration mcp;
    int64_t physicalMemory;
  };
  static Machine thisMachine();

  explicit SettingsModel(Machine machine = thisMachine(), QObject* parent = nullptr);

  // The settings, the keys and the switches from the core and the keyring; hands the keys to the core.
  void loadFromDisk();
  // Writes every value to the core, then the keys to the keyring and the core.
  void save();

  const SettingsValues& values() const { return values_; }
  // An edit of the user's; it reaches the core with the next `save()`.
  void setValues(const SettingsValues& values);

  QString defaultSummaryPrompt() const { return defaultSummaryPrompt_; }
  QString defaultSpeakerIdPrompt() const { return defaultSpeakerIdPrompt_; }
  QString defaultCategoryPrompt() const { return defaultCategoryPrompt_; }

  bool recordWindow() const { return recordWindow_; }
  bool screenRecordingPermission() const { return screenRecordingPermission_; }
  bool semanticSearchEnabled() const { return semanticSearchEnabled_; }
  void setRecordWindow(bool on);
  void setSemanticSearchEnabled(bool on);
  // How much the playback copies may take; a lower bound frees the room at once.
  int64_t playbackCacheLimitBytes() const { return playbackCacheLimitBytes_; }
  void setPlaybackCacheLimitBytes(int64_t bytes);

  const QList<MeetingApp>& meetingApps() const { return meetingApps_; }
  void refreshMeetingApps();
  // `app` is a row of `meetingApps()` as it stands.
  void setMeetingAppEnabled(const MeetingApp& app, bool on);
  void setMeetingAppAutoRecord(const MeetingApp& app, bool on);

  const VariantDownloads<WhisperVariantChoice>& whisperDownloads() const { return whisper_; }
  const VariantDownloads<QwenVariantChoice>& qwenDownloads() const { return qwen_; }
  const ModelDownload& localModel() const { return local_; }
  const SemanticState& semantic() const { return semantic_; }
  int64_t physicalMemory() const { return machine_.physicalMemory; }
  RamFit ramFit(WhisperVariantChoice variant) const;
  RamFit ramFit(QwenVariantChoice variant) const;

  void refreshAllWhisperStatuses();
  void refreshAllQwenStatuses();
  void refreshLocalStatus();
  void refreshSemanticStatus();
  void downloadWhisperVariant(WhisperVariantChoice variant);
  void downloadQwenVariant(QwenVariantChoice variant);
  SelfStoppingPoll& whisperPoll() { return whisperPoll_; }
  SelfStoppingPoll& qwenPoll() { return qwenPoll_; }
  SelfStoppingPoll& localPoll() { return localPoll_; }
  SelfStoppingPoll& semanticPoll() { return semanticPoll_; }

  // Looks for a model server at the chosen address, else at LM Studio's and Ollama's; off the GUI thread.
  // A change of the address forgets what was found and, while summaries use the local server, looks at the new
  // address alone once `serverCheckDelay` has passed without another change.
  void probeLocalServer();
  void setServerCheckDelay(std::chrono::milliseconds delay);
  QStringList localServerModels() const { return localServerModels_; }
  bool localServerProbing() const { return probesRunning_ > 0; }
  std::optional<bool> localServerReachable() const { return localServerReachable_; }

  const McpRegistration& mcp() const { return machine_.mcp; }
  // None on success, else the error text.
  std::optional<QString> installMCPIntoLMStudio();

 Q_SIGNALS:
  void valuesChanged();
  void switchesChanged();
  void meetingAppsChanged();
  void whisperDownloadsChanged();
  void qwenDownloadsChanged();
  void localModelChanged();
  void semanticChanged();
  void localServerChanged();
  void integrationChanged();

 private:
  struct ProbeAnswer {
    QString address;
    QStringList models;
  };
  static ProbeAnswer probe(const QString& address);
  static ProbeAnswer check(const QString& address);
  void runProbe(ProbeAnswer (*how)(const QString&));
  void forgetLocalServer();
  void applyProbe(const QString& probed, const ProbeAnswer& answer);
  void loadKey(const QString& provider, QString& key);
  void updateMeetingApp(const MeetingApp& app, const std::function<void(MeetingApp&)>& change);

  Machine machine_;
  SettingsValues values_;
  // Providers whose key could not be read: their key is unknown, not empty, until the user types one.
  QSet<QString> unreadKeys_;
  QString defaultSummaryPrompt_;
  QString defaultSpeakerIdPrompt_;
  QString defaultCategoryPrompt_;
  bool recordWindow_ = false;
  bool screenRecordingPermission_ = false;
  bool semanticSearchEnabled_ = false;
  int64_t playbackCacheLimitBytes_ = 0;
  QList<MeetingApp> meetingApps_;
  VariantDownloads<WhisperVariantChoice> whisper_;
  VariantDownloads<QwenVariantChoice> qwen_;
  ModelDownload local_;
  SemanticState semantic_;
  QStringList localServerModels_;
  int probesRunning_ = 0;
  QTimer serverCheck_;
  std::optional<bool> localServerReachable_;
  SelfStoppingPoll whisperPoll_;
  SelfStoppingPoll qwenPoll_;
  SelfStoppingPoll localPoll_;
  SelfStoppingPoll semanticPoll_;
};

}  // namespace minutari::app
