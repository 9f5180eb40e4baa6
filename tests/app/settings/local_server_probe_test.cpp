// The local model server's probe over the stand-in core, whose network answers each case scripts.
#include "tests/app/settings/SettingsTestBench.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QTest>

#include <future>
#include <map>

namespace minutari::app {
namespace {

const std::string lmStudio = "http://127.0.0.1:1234/v1";

class LocalServerProbeTest : public ::testing::Test, public SettingsTestBench {
 protected:
  // Which addresses answer, with which models; `autodetected` is what the defaults' search finds.
  void serve(std::map<std::string, std::vector<std::string>> servers, std::string autodetected) {
    core.handlers().local_server_list_models = [servers](const std::string& url) {
      const auto found = servers.find(url);
      return found == servers.end() ? std::vector<std::string>() : found->second;
    };
    core.handlers().local_server_autodetect = [autodetected] { return autodetected; };
  }
  void chooseServer(const QString& url, const QString& modelName) {
    SettingsValues values = model->values();
    values.localServerURL = url;
    values.localServerModel = modelName;
    model->setValues(values);
  }
  void probeAndWait() {
    model->probeLocalServer();
    EXPECT_TRUE(model->localServerProbing());
    QTRY_VERIFY_WITH_TIMEOUT(!model->localServerProbing(), 30000);
  }
};

TEST_F(LocalServerProbeTest, TheUsersServerKeepsItsAddressAndAModelItOffers) {
  struct Case {
    const char* chosen;
    const char* kept;
  };
  const Case cases[] = {{"qwen", "qwen"}, {"gone", "llama"}};
  serve({{"http://box:8080/v1", {"llama", "qwen"}}}, lmStudio);
  for (const Case& c : cases) {
    chooseServer(QStringLiteral("http://box:8080/v1"), QString::fromUtf8(c.chosen));
    probeAndWait();
    EXPECT_EQ(model->localServerReachable(), true);
    EXPECT_EQ(model->localServerModels(), texts({"llama", "qwen"}));
    EXPECT_EQ(model->values().localServerURL, QStringLiteral("http://box:8080/v1"));
    EXPECT_EQ(model->values().localServerModel, QString::fromUtf8(c.kept));
    EXPECT_EQ(core.settings().local_server_model, c.kept);
  }
}

TEST_F(LocalServerProbeTest, ASilentAddressGivesWayToLMStudiosDefault) {
  serve({{lmStudio, {"gemma"}}}, lmStudio);
  chooseServer(QStringLiteral("http://127.0.0.1:9999/v1"), QStringLiteral("old"));
  probeAndWait();
  EXPECT_EQ(model->values().localServerURL, QString::fromStdString(lmStudio));
  EXPECT_EQ(model->values().localServerModel, QStringLiteral("gemma"));
  EXPECT_EQ(core.settings().local_server_url, lmStudio);
  EXPECT_EQ(callsTo({"local_server_list_models", "local_server_autodetect"}),
            (std::vector<std::string>{"local_server_list_models(http://127.0.0.1:9999/v1)", "local_server_autodetect()",
                                      "local_server_list_models(" + lmStudio + ")"}));
}

TEST_F(LocalServerProbeTest, NoServerChangesNothingAndSavesNothing) {
  serve({}, "");
  chooseServer(QStringLiteral("http://127.0.0.1:9999/v1"), QStringLiteral("old"));
  probeAndWait();
  EXPECT_EQ(model->localServerReachable(), false);
  EXPECT_TRUE(model->localServerModels().isEmpty());
  EXPECT_EQ(model->values().localServerURL, QStringLiteral("http://127.0.0.1:9999/v1"));
  EXPECT_EQ(model->values().localServerModel, QStringLiteral("old"));
  EXPECT_EQ(core.callCount("settings_set"), 0U);
}

TEST_F(LocalServerProbeTest, AServerWithoutModelsIsReachableAndClearsTheModel) {
  serve({}, "http://127.0.0.1:11434/v1");
  chooseServer(QString::fromStdString(lmStudio), QStringLiteral("old"));
  probeAndWait();
  EXPECT_EQ(model->localServerReachable(), true);
  EXPECT_TRUE(model->localServerModels().isEmpty());
  EXPECT_EQ(model->values().localServerURL, QStringLiteral("http://127.0.0.1:11434/v1"));
  EXPECT_EQ(core.settings().local_server_model, "");
  EXPECT_EQ(core.callCount("settings_set"), 1U);
}

TEST_F(LocalServerProbeTest, OneProbeAtATimeAndAnAddressTypedMeanwhileWins) {
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  core.handlers().local_server_list_models = [answered](const std::string&) {
    answered.wait();
    return std::vector<std::string>{"slow"};
  };
  model->probeLocalServer();
  model->probeLocalServer();
  chooseServer(QStringLiteral("http://typed:1/v1"), QStringLiteral("mine"));
  answer.set_value();
  QTRY_VERIFY_WITH_TIMEOUT(!model->localServerProbing(), 30000);
  EXPECT_EQ(core.callCount("local_server_list_models"), 1U);
  EXPECT_EQ(model->values().localServerURL, QStringLiteral("http://typed:1/v1"));
  EXPECT_EQ(model->values().localServerModel, QStringLiteral("mine"));
  EXPECT_EQ(core.callCount("settings_set"), 0U);
}

// Once the address changes, "Connected" is no longer said of it: the answer about the old address is forgotten
// at once and the new address alone is looked at, without giving way to another server. Away from the local
// server's summaries, nothing is looked at.
TEST_F(LocalServerProbeTest, AChangedAddressIsCheckedAgainOnItsOwn) {
  serve({{lmStudio, {"gemma"}}}, lmStudio);
  model->setServerCheckDelay(std::chrono::milliseconds(0));
  SettingsValues values = model->values();
  values.backend = SummaryBackend::localServer;
  model->setValues(values);
  chooseServer(QString::fromStdString(lmStudio), QStringLiteral("gemma"));
  probeAndWait();
  ASSERT_EQ(model->localServerReachable(), true);

  const std::size_t lookedFor = core.callCount("local_server_autodetect");
  chooseServer(QStringLiteral("http://127.0.0.1:9999/v1"), QStringLiteral("gemma"));
  EXPECT_EQ(model->localServerReachable(), std::nullopt);
  EXPECT_TRUE(model->localServerModels().isEmpty());
  QTRY_VERIFY_WITH_TIMEOUT(model->localServerReachable().has_value() && !model->localServerProbing(), 30000);
  EXPECT_EQ(model->localServerReachable(), false);
  EXPECT_EQ(model->values().localServerURL, QStringLiteral("http://127.0.0.1:9999/v1"));
  EXPECT_EQ(core.callCount("local_server_autodetect"), lookedFor);

  values = model->values();
  values.backend = SummaryBackend::anthropic;
  model->setValues(values);
  chooseServer(QString::fromStdString(lmStudio), QStringLiteral("gemma"));
  QCoreApplication::processEvents();
  EXPECT_FALSE(model->localServerProbing());
}

}  // namespace
}  // namespace minutari::app
