// The settings model, the settings window and the onboarding's choices over the real core, in a temporary
// library: what they save is what the core keeps in its settings file, and what a new model loads.
#include "app/onboarding/SummaryPage.h"
#include "app/settings/CloudFields.h"
#include "app/settings/DiarizationSection.h"
#include "app/settings/GeneralTab.h"
#include "app/settings/ModelDownloads.h"
#include "app/settings/PromptEditor.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/SummarySection.h"
#include "app/settings/SummaryTab.h"
#include "app/settings/TranscriptionTab.h"
#include "app/support/UserDefaults.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/ScriptedKeyStore.h"
#include "tests/app/testing/Wait.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace minutari::app {
namespace {

class SettingsOnTheRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
  }
  SettingsModel::Machine machine() {
    return {&keys, [] { return true; }, McpRegistration(home.path(), home.filePath(QStringLiteral("minutari-mcp"))),
            16000000000};
  }
  QJsonObject settingsFile() const {
    QFile file(QDir(home.path()).filePath(QStringLiteral("Minutari/settings.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
  }

  QTemporaryDir home;
  ScriptedKeyStore keys;
};

TEST_F(SettingsOnTheRealCore, LoadEditSaveAndReload) {
  SettingsModel model(machine());
  model.loadFromDisk();
  EXPECT_EQ(model.values(), SettingsValues());
  EXPECT_FALSE(model.defaultSummaryPrompt().isEmpty());

  SettingsValues edited = model.values();
  edited.backend = SummaryBackend::localServer;
  edited.whisperModel = WhisperVariantChoice::largeQ5;
  edited.transcriptionBackend = TranscriptionBackend::openai;
  edited.diarizationModel = DiarizationModelChoice::campplus;
  edited.qwenModel = QwenVariantChoice::gemma4B;
  edited.localServerModel = QStringLiteral("qwen2.5-7b");
  edited.speakerIdPrompt = QStringLiteral("Use first names.");
  edited.openaiKey = QStringLiteral("sk-real");
  model.setValues(edited);
  model.save();

  const QJsonObject file = settingsFile();
  EXPECT_EQ(file.value(QStringLiteral("speaker_id_prompt")).toString(), QStringLiteral("Use first names."));
  EXPECT_EQ(file.value(QStringLiteral("local_server_model")).toString(), QStringLiteral("qwen2.5-7b"));
  EXPECT_FALSE(QJsonDocument(file).toJson().contains("sk-real"));

  SettingsModel reloaded(machine());
  reloaded.loadFromDisk();
  EXPECT_EQ(reloaded.values(), edited);
}

TEST_F(SettingsOnTheRealCore, ResetToDefaultStoresEmptyText) {
  SettingsModel model(machine());
  model.loadFromDisk();
  PromptEditor editor(model, &SettingsValues::summaryPrompt, model.defaultSummaryPrompt(), QStringLiteral("Summary prompt"),
                      QStringLiteral("help"));
  SettingsValues edited = model.values();
  edited.summaryPrompt = QStringLiteral("Only the decisions.");
  model.setValues(edited);
  model.save();
  EXPECT_EQ(settingsFile().value(QStringLiteral("summary_prompt")).toString(), QStringLiteral("Only the decisions."));

  editor.resetButton()->click();
  const QJsonObject file = settingsFile();
  ASSERT_TRUE(file.contains(QStringLiteral("summary_prompt")));
  EXPECT_EQ(file.value(QStringLiteral("summary_prompt")).toString(), QString());
}

// A meeting application's switches as the library file holds them, "enabled auto_record".
QString storedMeetingApp(const QString& libraryDir, const QString& bundleID) {
  sqlite3* db = nullptr;
  QString row;
  const QByteArray path = QDir(libraryDir).filePath(QStringLiteral("db.sqlite")).toUtf8();
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray id = bundleID.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT enabled, auto_record FROM meeting_apps WHERE bundle_id = ?", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_text(statement, 1, id.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
      row = QStringLiteral("%1 %2").arg(sqlite3_column_int(statement, 0)).arg(sqlite3_column_int(statement, 1));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return row;
}

// The widgets a user changes settings with, in the settings window and in the onboarding, on one model.
struct Controls {
  SettingsWindow& window;
  SummaryPage& summaryPage;

  GeneralTab* general() const { return window.general(); }
  SummarySection* summary() const { return window.summary()->summary(); }
};

// One control changed the way a user changes it; what the settings file (or the key store, or the library)
// must then hold, and where it is read.
struct ControlChange {
  const char* control;
  std::function<QString(Controls&)> change;  // returns the value the change must store
  std::function<QString(const QJsonObject& file)> stored;
};

// The names the settings file gives a picker's choices, in the picker's order.
const QStringList services{QStringLiteral("local"), QStringLiteral("openai")};
const QStringList summaryServices{QStringLiteral("disabled"), QStringLiteral("local"), QStringLiteral("anthropic"),
                                  QStringLiteral("openai"), QStringLiteral("local-server")};
const QStringList speakerModels{QStringLiteral("resnet293"), QStringLiteral("resnet34"), QStringLiteral("campplus")};

std::function<QString(const QJsonObject&)> fileValue(const char* key) {
  return [key](const QJsonObject& file) { return file.value(QLatin1String(key)).toVariant().toString(); };
}

QString clicked(QCheckBox* box) {
  box->click();
  return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}

// Picks the choice after the one shown; the name of the choice picked.
QString pickNext(QComboBox* picker, const QStringList& names) {
  picker->setCurrentIndex((picker->currentIndex() + 1) % picker->count());
  return names.value(picker->currentIndex());
}

// Picks the transcription service after the one shown, agreeing to send the recordings where it asks.
QString pickNextTranscription(TranscriptionTab& tab, const QStringList& names) {
  pickNext(tab.backendPicker(), names);
  if (QMessageBox* question = tab.cloudQuestion()) question->buttons().at(0)->click();
  return names.value(tab.backendPicker()->currentIndex());
}

// Clicks one switch of a meeting application's row; the row's switches as the window then shows them,
// "detect auto".
QString clickAppSwitch(Controls& controls, int row, QCheckBox* GeneralTab::AppRow::*box) {
  (controls.general()->appRows().at(row).*box)->click();
  const GeneralTab::AppRow& shown = controls.general()->appRows().at(row);
  return QStringLiteral("%1 %2").arg(shown.detect->isChecked() ? 1 : 0).arg(shown.autoRecord->isChecked() ? 1 : 0);
}

QString typeInto(QLineEdit* field) {
  QTest::keyClicks(field, QStringLiteral("-2"));
  return field->text();
}

TEST_F(SettingsOnTheRealCore, EveryControlWritesItsChangeToDiskAsItIsMade) {
  // Switching semantic search on fetches its model: from a port nothing answers, never from the internet.
  qputenv("MINUTARI_MODEL_BASE_URL", "http://127.0.0.1:9");
  SettingsModel model(machine());
  model.loadFromDisk();
  model.save();
  UserDefaults defaults(home.filePath(QStringLiteral("defaults.ini")));
  SettingsWindow window(model, defaults);
  SummaryPage summaryPage(model);
  Controls controls{window, summaryPage};
  window.show();
  const QString libraryDir = home.filePath(QStringLiteral("Minutari"));
  // An application detected from the start, so that its automatic recording can be switched on.
  const auto detected =
      std::find_if(model.meetingApps().begin(), model.meetingApps().end(), [](const MeetingApp& a) { return a.enabled; });
  ASSERT_NE(detected, model.meetingApps().end());
  const auto row = static_cast<int>(detected - model.meetingApps().begin());
  const QString appID = detected->bundleID;

  const auto app = [&] { return storedMeetingApp(libraryDir, appID); };
  const std::vector<ControlChange> changes{
      {"record the window", [](Controls& c) { return clicked(c.general()->recordWindowSwitch()); }, fileValue("record_window")},
      {"semantic search", [](Controls& c) { return clicked(c.general()->semanticSwitch()); }, fileValue("semantic_search_enabled")},
      {"playback cache limit",
       [](Controls& c) {
         QTest::keyClick(c.general()->playbackCacheLimit(), Qt::Key_Down);
         return c.general()->playbackCacheLimit()->currentData().toString();
       },
       fileValue("playback_cache_limit_bytes")},
      {"meeting app: record automatically", [&](Controls& c) { return clickAppSwitch(c, row, &GeneralTab::AppRow::autoRecord); },
       [&](const QJsonObject&) { return app(); }},
      {"meeting app: detect", [&](Controls& c) { return clickAppSwitch(c, row, &GeneralTab::AppRow::detect); },
       [&](const QJsonObject&) { return app(); }},
      {"transcription service", [](Controls& c) { return pickNextTranscription(*c.window.transcription(), services); },
       fileValue("transcription_backend")},
      {"OpenAI transcription model", [](Controls& c) { return typeInto(c.window.transcription()->openaiFields()->modelField()); },
       fileValue("openai_transcribe_model")},
      {"summary service", [](Controls& c) { return pickNext(c.summary()->backendPicker(), summaryServices); },
       fileValue("summary_backend")},
      {"Anthropic model", [](Controls& c) { return typeInto(c.summary()->anthropicFields()->modelField()); }, fileValue("anthropic_model")},
      {"Anthropic key", [](Controls& c) { return typeInto(c.summary()->anthropicFields()->keyField()); },
       [this](const QJsonObject&) { return keys.keys.value(QStringLiteral("anthropic")); }},
      {"OpenAI summary model", [](Controls& c) { return typeInto(c.summary()->openaiFields()->modelField()); }, fileValue("openai_model")},
      {"local server address", [](Controls& c) { return typeInto(c.summary()->serverAddress()); }, fileValue("local_server_url")},
      {"speaker service", [](Controls& c) { return pickNext(c.window.summary()->diarization()->backendPicker(), services); },
       fileValue("diarization_backend")},
      {"speaker model", [](Controls& c) { return pickNext(c.window.summary()->diarization()->modelPicker(), speakerModels); },
       fileValue("diarization_model")},
      {"onboarding: local server address", [](Controls& c) { return typeInto(c.summaryPage.serverAddress()); },
       fileValue("local_server_url")},
  };
  for (const ControlChange& change : changes) {
    const QString before = change.stored(settingsFile());
    const QString expected = change.change(controls);
    const QString stored = change.stored(settingsFile());
    EXPECT_NE(stored, before) << change.control;
    EXPECT_EQ(stored, expected) << change.control;
  }
  // Switching semantic search on started its indexing, which fails to fetch its model, on a thread of the
  // core's; the process's end would tear down the TLS library under its feet.
  EXPECT_TRUE(test::waitFor([] { return !readSemanticState().inProgress(); }));
}

}  // namespace
}  // namespace minutari::app
