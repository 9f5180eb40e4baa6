#include "core/summarize/selection.hpp"

#include "core/api_keys.hpp"
#include "core/summarize/cloud.hpp"
#include "tests/support/chat_server.hpp"
#include "core/models/local_models.hpp"
#include "core/paths.hpp"
#include "tests/support/env.hpp"
#include "tests/support/fake_local_llm.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace minutari::summarize {
namespace {

using ::testing::StartsWith;
using settings::SummaryBackend;

struct Keys {
  std::optional<std::string> openai;
  std::optional<std::string> anthropic;
};

class SummarizerSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    cloud::set_service({.openai_base_url = cloud_server.base_url() + "/v1",
                        .anthropic_messages_url = cloud_server.base_url() + "/v1/messages",
                        .request_timeout = std::chrono::seconds(30),
                        .probe_timeout = std::chrono::milliseconds(1500)});
    // Both services' reply shapes in one body.
    cloud_server.answer({.status = 200, .body = R"({"choices": [{"message": {"content": "ok"}}], "content": [{"text": "ok"}]})"});
    local_server.answer({.status = 200, .body = test::ChatServer::completion("ok")});
  }
  void TearDown() override { hold({}); }

  static void hold(const Keys& keys) {
    settings::set_api_key("openai", keys.openai.value_or(""));
    settings::set_api_key("anthropic", keys.anthropic.value_or(""));
  }

  settings::Settings chosen(uint8_t code) const {
    settings::Settings s;
    s.summary_backend = static_cast<SummaryBackend>(code);
    s.openai_model = "gpt-x";
    s.anthropic_model = "claude-x";
    s.local_server_url = local_server.base_url() + "/v1/";
    s.local_server_model = "qwen-x";
    return s;
  }

  // Where one request of the made summariser went: "<server> <path> [<authorisation or x-api-key>] <model>".
  std::string destination_of(Summarizer& summarizer) {
    const auto cloud_before = cloud_server.requests().size();
    const auto local_before = local_server.requests().size();
    auto reply = summarizer.complete_raw("s", "u", 5);
    EXPECT_TRUE(reply) << reply.error().text();
    const bool to_cloud = cloud_server.requests().size() > cloud_before;
    const bool to_local = local_server.requests().size() > local_before;
    if (to_cloud == to_local) return "no single request";
    const auto request = (to_cloud ? cloud_server : local_server).requests().back();
    const auto key = request.has_header("x-api-key") ? request.header("x-api-key") : request.header("Authorization");
    return std::string(to_cloud ? "cloud " : "local ") + request.path + " [" + key + "] " +
           nlohmann::json::parse(request.body)["model"].get<std::string>();
  }

  test::TempDir home;
  test::ScopedEnv xdg{"XDG_DATA_HOME", home.path().string()};
  test::ChatServer cloud_server;
  test::ChatServer local_server;
};

TEST_F(SummarizerSelection, EachCodeAndKeyMakesItsBackEndOrSaysWhy) {
  const Keys none;
  const Keys both{.openai = "sk-o", .anthropic = "ak-a"};
  const Keys anthropic_only{.openai = std::nullopt, .anthropic = "ak-a"};
  const Keys openai_only{.openai = "sk-o", .anthropic = std::nullopt};
  const struct {
    uint8_t code;
    Keys keys;
    std::string expected;
  } cases[] = {
      {0, both, "error: disabled"},
      {2, none, "error: anthropic api key not set"},
      {2, openai_only, "error: anthropic api key not set"},
      {2, anthropic_only, "cloud /v1/messages [ak-a] claude-x"},
      {3, none, "error: openai api key not set"},
      {3, anthropic_only, "error: openai api key not set"},
      {3, openai_only, "cloud /v1/chat/completions [Bearer sk-o] gpt-x"},
      {4, both, "local /v1/chat/completions [] qwen-x"},
      {5, none, "local /v1/chat/completions [] qwen-x"},
      {6, openai_only, "local /v1/chat/completions [] qwen-x"},
      {7, both, "local /v1/chat/completions [] qwen-x"},
      {8, none, "local /v1/chat/completions [] qwen-x"},
      {9, anthropic_only, "local /v1/chat/completions [] qwen-x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.keys.openai.value_or("-") + " " + c.keys.anthropic.value_or("-"));
    hold(c.keys);
    auto made = make_summarizer(chosen(c.code));
    EXPECT_EQ(made ? destination_of(**made) : "error: " + made.error().text(), c.expected);
  }
}

TEST_F(SummarizerSelection, ALocalServerNeedsAModelButNotAValidAddress) {
  for (const uint8_t code : {4, 9}) {
    auto without_model = chosen(code);
    without_model.local_server_model.clear();
    auto refused = make_summarizer(without_model);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "no model selected for the local server — pick one in Settings");
  }

  auto without_address = chosen(4);
  without_address.local_server_url.clear();
  auto made = make_summarizer(without_address);
  ASSERT_TRUE(made) << made.error().text();
  auto reply = (*made)->complete_raw("s", "u", 1);
  ASSERT_FALSE(reply);
  EXPECT_THAT(reply.error().text(), StartsWith("openai-compatible POST: "));
}

TEST(LocalModelSelection, TheVariantComesFromTheCurrentSettings) {
  test::ModelHome home;
  test::FakeLocalLlm library;
  const auto selected = settings::current().qwen_model;
  ASSERT_TRUE(settings::update([](settings::Settings& s) { s.qwen_model = settings::QwenModel::gemma3_4b; }));
  test::place_model_file(models::local_llm::local_models[4].file);
  settings::Settings handed;
  handed.summary_backend = SummaryBackend::local;
  handed.qwen_model = settings::QwenModel::small15_b;

  auto made = make_summarizer(handed);
  ASSERT_TRUE(made) << made.error().text();
  ASSERT_TRUE((*made)->complete_raw("s", "u", 5));
  EXPECT_EQ(library.call(0).model, (paths::models_dir().value() / models::local_llm::local_models[4].file.name).string());
  EXPECT_TRUE(settings::update([selected](settings::Settings& s) { s.qwen_model = selected; }));
}

}  // namespace
}  // namespace minutari::summarize
