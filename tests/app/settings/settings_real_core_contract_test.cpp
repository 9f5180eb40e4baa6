// The settings model and the prompt editor over the real core, in a temporary library: what they save is
// what the core keeps in its settings file, and what a new model loads.
#include "app/settings/PromptEditor.h"
#include "app/settings/SettingsModel.h"
#include "tests/app/support/QtPrinting.h"
#include "tests/app/support/ScriptedKeyStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace minutari::app
