// The settings model over the stand-in core: loading and saving, the keys, the switches and the meeting
// applications.
#include "tests/app/settings/SettingsTestBench.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

class SettingsModelTest : public ::testing::Test, public SettingsTestBench {};

TEST_F(SettingsModelTest, FreshModelHoldsTheDefaultsUntilLoaded) {
  core.setSettings(SettingsFfi{3, "a", "o", 2, 1, "t", 1, 4, "http://x", "m", 1, "p", "q", "r"});
  const SettingsValues& values = model->values();
  EXPECT_EQ(values, SettingsValues());
  EXPECT_EQ(values.anthropicModel, QStringLiteral("claude-haiku-4-5"));
  EXPECT_EQ(values.openaiModel, QStringLiteral("gpt-4o-mini"));
  EXPECT_EQ(values.openaiTranscribeModel, QStringLiteral("whisper-1"));
  EXPECT_EQ(values.localServerURL, QStringLiteral("http://127.0.0.1:1234/v1"));
  EXPECT_EQ(values.qwenModel, QwenVariantChoice::medium3B);
  EXPECT_FALSE(model->recordWindow());
  EXPECT_FALSE(model->semanticSearchEnabled());
  EXPECT_FALSE(model->screenRecordingPermission());
  EXPECT_EQ(model->defaultSummaryPrompt(), QStringLiteral("Summarise the meeting."));
  EXPECT_EQ(model->defaultSpeakerIdPrompt(), QStringLiteral("Name the speakers."));
  EXPECT_EQ(model->defaultCategoryPrompt(), QStringLiteral("Suggest tags."));
  EXPECT_EQ(core.callCount("settings_get"), 0U);
}

TEST_F(SettingsModelTest, CoreCodesReadAsChoicesAndUnknownCodesAsTheDefaults) {
  struct Case {
    uint8_t backend, whisper, transcription, diarization, qwen, speakerModel;
    SummaryBackend wantBackend;
    WhisperVariantChoice wantWhisper;
    TranscriptionBackend wantTranscription;
    DiarizationBackend wantDiarization;
    QwenVariantChoice wantQwen;
    DiarizationModelChoice wantSpeakerModel;
  };
  const Case cases[] = {
      {4, 3, 1, 1, 6, 2, SummaryBackend::localServer, WhisperVariantChoice::largeF16, TranscriptionBackend::openai,
       DiarizationBackend::openai, QwenVariantChoice::gemma27B, DiarizationModelChoice::campplus},
      {0, 0, 0, 0, 0, 1, SummaryBackend::disabled, WhisperVariantChoice::turboQ5, TranscriptionBackend::local,
       DiarizationBackend::local, QwenVariantChoice::small15B, DiarizationModelChoice::resnet34},
      {5, 4, 2, 7, 7, 3, SummaryBackend::disabled, WhisperVariantChoice::turboQ5, TranscriptionBackend::local,
       DiarizationBackend::local, QwenVariantChoice::medium3B, DiarizationModelChoice::resnet293},
      {255, 255, 255, 255, 255, 4, SummaryBackend::disabled, WhisperVariantChoice::turboQ5, TranscriptionBackend::local,
       DiarizationBackend::local, QwenVariantChoice::medium3B, DiarizationModelChoice::resnet293},
  };
  for (const Case& c : cases) {
    core.setSettings(SettingsFfi{c.backend, "a", "o", c.whisper, c.transcription, "t", c.diarization, c.qwen, "u", "m",
                                 c.speakerModel, "p1", "p2", "p3"});
    model->loadFromDisk();
    const SettingsValues& v = model->values();
    EXPECT_EQ(v.backend, c.wantBackend) << int(c.backend);
    EXPECT_EQ(v.whisperModel, c.wantWhisper) << int(c.whisper);
    EXPECT_EQ(v.transcriptionBackend, c.wantTranscription) << int(c.transcription);
    EXPECT_EQ(v.diarizationBackend, c.wantDiarization) << int(c.diarization);
    EXPECT_EQ(v.qwenModel, c.wantQwen) << int(c.qwen);
    EXPECT_EQ(v.diarizationModel, c.wantSpeakerModel) << int(c.speakerModel);
    EXPECT_EQ(QStringList({v.anthropicModel, v.openaiModel, v.openaiTranscribeModel, v.localServerURL,
                           v.localServerModel, v.summaryPrompt, v.speakerIdPrompt, v.categoryPrompt}),
              texts({"a", "o", "t", "u", "m", "p1", "p2", "p3"}));
  }
}

TEST_F(SettingsModelTest, SaveWritesEveryValueInItsPlaceThenTheKeysToTheKeyringAndTheCore) {
  core.setSettings(SettingsFfi{2, "a", "o", 1, 0, "t", 1, 5, "u", "m", 3, "", "", ""});
  model->loadFromDisk();
  SettingsValues edited = model->values();
  edited.anthropicKey = QStringLiteral("sk-ant");
  edited.openaiKey = QStringLiteral("sk-oai");
  edited.summaryPrompt = QStringLiteral("Be brief.");
  model->setValues(edited);
  const auto before = core.calls().size();
  model->save();

  const auto calls = core.calls();
  std::vector<std::string> made;
  for (auto i = before; i < calls.size(); ++i) made.push_back(calls[i].function);
  EXPECT_EQ(made, (std::vector<std::string>{"settings_set", "settings_set_api_key", "settings_set_api_key"}));
  // The speaker model the view cannot show (code 3) was read as ResNet293 and is written as such.
  EXPECT_EQ(calls[before].arguments,
            (std::vector<std::string>{"2", "a", "o", "1", "0", "t", "1", "5", "u", "m", "0", "Be brief.", "", ""}));
  EXPECT_EQ(calls[before + 1].arguments, (std::vector<std::string>{"anthropic", "sk-ant"}));
  EXPECT_EQ(calls[before + 2].arguments, (std::vector<std::string>{"openai", "sk-oai"}));
  EXPECT_EQ(keys.writes, texts({"anthropic=sk-ant", "openai=sk-oai"}));

  SettingsModel reloaded(machine());
  reloaded.loadFromDisk();
  EXPECT_EQ(reloaded.values(), model->values());
  EXPECT_EQ(core.apiKey("openai"), "sk-oai");
}

TEST_F(SettingsModelTest, RefusedSettingsAreLoggedAndTheKeysAreStillWritten) {
  minutari::test::LoggedMessages logged;
  core.handlers().settings_set = [](auto&&...) { return CoreResult{"write settings: disk full", false}; };
  SettingsValues edited = model->values();
  edited.openaiKey = QStringLiteral("sk-1");
  model->setValues(edited);
  model->save();
  EXPECT_TRUE(logged.texts().contains(QStringLiteral("settings_set refused: write settings: disk full")));
  EXPECT_EQ(keys.keys.value(QStringLiteral("openai")), QStringLiteral("sk-1"));
  EXPECT_EQ(core.apiKey("openai"), "sk-1");
}

TEST_F(SettingsModelTest, AnEmptyKeyRemovesTheItemAndTheCoresKey) {
  keys.keys.insert(QStringLiteral("openai"), QStringLiteral("sk-old"));
  model->loadFromDisk();
  EXPECT_EQ(core.apiKey("openai"), "sk-old");
  SettingsValues edited = model->values();
  edited.openaiKey.clear();
  model->setValues(edited);
  model->save();
  EXPECT_FALSE(keys.keys.contains(QStringLiteral("openai")));
  EXPECT_EQ(core.apiKey("openai"), "");
  model->loadFromDisk();
  EXPECT_TRUE(model->values().openaiKey.isEmpty());
}

TEST_F(SettingsModelTest, AKeyringThatCannotBeReadLeavesTheKeysAloneUntilTheUserTypesOne) {
  std::vector<std::string> pushed;
  core.handlers().settings_set_api_key = [&pushed](const std::string& provider, const std::string& key) {
    pushed.push_back(provider + "=" + key);
    return CoreResult{"", true};
  };
  keys.keys.insert(QStringLiteral("anthropic"), QStringLiteral("sk-kept"));
  keys.available = false;
  model->loadFromDisk();
  EXPECT_TRUE(pushed.empty());
  model->save();
  EXPECT_TRUE(keys.writes.isEmpty());
  EXPECT_TRUE(pushed.empty());

  // A key the user types is theirs to store, whatever was there.
  SettingsValues edited = model->values();
  edited.openaiKey = QStringLiteral("sk-new");
  model->setValues(edited);
  keys.available = true;
  model->save();
  EXPECT_EQ(keys.writes, texts({"openai=sk-new"}));
  EXPECT_EQ(pushed, (std::vector<std::string>{"openai=sk-new"}));
  EXPECT_EQ(keys.keys.value(QStringLiteral("anthropic")), QStringLiteral("sk-kept"));
}

TEST_F(SettingsModelTest, SwitchesReachTheCoreAtOnceAndShowWhatItHoldsWhenItRefuses) {
  screenCapture = false;
  model->setRecordWindow(true);
  EXPECT_TRUE(model->recordWindow());
  EXPECT_FALSE(model->screenRecordingPermission());
  EXPECT_EQ(callsTo({"settings_set_record_window"}), (std::vector<std::string>{"settings_set_record_window(true)"}));

  minutari::test::LoggedMessages logged;
  core.handlers().settings_set_record_window = [](bool) { return CoreResult{"write settings: read-only", false}; };
  model->setRecordWindow(false);
  EXPECT_TRUE(model->recordWindow());
  EXPECT_TRUE(logged.texts().contains(QStringLiteral("settings_set_record_window refused: write settings: read-only")));

  core.handlers().settings_set_semantic_search_enabled = [](bool) { return CoreResult{"no library", false}; };
  model->setSemanticSearchEnabled(true);
  EXPECT_FALSE(model->semanticSearchEnabled());
  EXPECT_TRUE(logged.texts().contains(QStringLiteral("settings_set_semantic_search_enabled refused: no library")));
}

TEST_F(SettingsModelTest, MeetingAppsAreSortedByNameWithoutRegardToCase) {
  core.setDetectionApps({{"us.zoom.a", "zoom", true, false}, {"com.slack", "slack", true, false},
                         {"com.discordapp.Discord", "Discord", true, false}, {"us.zoom.b", "Zoom", false, false},
                         {"com.microsoft.Teams", "Teams", true, true}});
  model->refreshMeetingApps();
  QStringList names;
  for (const auto& app : model->meetingApps()) names.append(app.name);
  EXPECT_EQ(names, texts({"Discord", "slack", "Teams", "zoom", "Zoom"}));
}

TEST(SettingsModelRows, DetectAndAutoChangeTheCoreAndTheRow) {
  struct Case {
    const char* name;
    bool enabled, autoRecord;
    bool detect;  // which switch changes: Detect, else Auto
    bool on;
    std::vector<std::string> calls;
    bool wantEnabled, wantAuto;
  };
  const Case cases[] = {
      {"detect off with auto on", true, true, true, false,
       {"detection_set_enabled(a, false)", "detection_set_auto_record(a, false)"}, false, false},
      {"detect off with auto off", true, false, true, false, {"detection_set_enabled(a, false)"}, false, false},
      {"detect on keeps auto", false, true, true, true, {"detection_set_enabled(a, true)"}, true, true},
      {"auto on", true, false, false, true, {"detection_set_auto_record(a, true)"}, true, true},
  };
  for (const Case& c : cases) {
    SettingsTestBench bench;
    bench.core.setDetectionApps({{"a", "App", c.enabled, c.autoRecord}});
    bench.model->refreshMeetingApps();
    const MeetingApp row = bench.model->meetingApps().at(0);
    if (c.detect) {
      bench.model->setMeetingAppEnabled(row, c.on);
    } else {
      bench.model->setMeetingAppAutoRecord(row, c.on);
    }
    EXPECT_EQ(bench.callsTo({"detection_set_enabled", "detection_set_auto_record"}), c.calls) << c.name;
    EXPECT_EQ(bench.model->meetingApps().at(0).enabled, c.wantEnabled) << c.name;
    EXPECT_EQ(bench.model->meetingApps().at(0).autoRecord, c.wantAuto) << c.name;
  }
}

TEST_F(SettingsModelTest, ARefusedOrStaleMeetingAppChangeLeavesTheRows) {
  core.setDetectionApps({{"a", "App", true, false}});
  model->refreshMeetingApps();
  const MeetingApp row = model->meetingApps().at(0);

  minutari::test::LoggedMessages logged;
  core.handlers().detection_set_enabled = [](const std::string&, bool) { return CoreResult{"db unavailable", false}; };
  model->setMeetingAppEnabled(row, false);
  EXPECT_TRUE(model->meetingApps().at(0).enabled);
  EXPECT_TRUE(logged.texts().contains(QStringLiteral("detection_set_enabled(a) refused: db unavailable")));

  MeetingApp stale = row;
  stale.autoRecord = true;
  model->setMeetingAppAutoRecord(stale, false);
  EXPECT_EQ(callsTo({"detection_set_auto_record"}), (std::vector<std::string>{"detection_set_auto_record(a, false)"}));
  EXPECT_EQ(model->meetingApps().at(0), row);
}

}  // namespace
}  // namespace minutari::app
