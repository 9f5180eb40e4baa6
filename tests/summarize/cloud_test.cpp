#include "core/summarize/cloud.hpp"

#include "core/settings.hpp"
#include "core/summarize/prompts.hpp"
#include "tests/support/chat_server.hpp"
#include "tests/support/env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace minutari::summarize::cloud {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using test::ChatServer;
using json = nlohmann::json;

// Nothing listens on port 1 of the loopback interface.
constexpr std::string_view refused_base = "http://127.0.0.1:1/v1";

class CloudBackEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    set_service({.openai_base_url = server.base_url() + "/v1",
                 .anthropic_messages_url = server.base_url() + "/v1/messages",
                 .request_timeout = std::chrono::seconds(30),
                 .probe_timeout = std::chrono::milliseconds(1500)});
  }

  std::unique_ptr<OpenAISummarizer> local_server(std::string_view base) {
    auto made = OpenAISummarizer::with_base_url(base, "", "qwen", local_server_label);
    EXPECT_TRUE(made);
    return std::move(*made);
  }
  std::unique_ptr<OpenAISummarizer> openai(std::string key = "sk-test") {
    return std::move(*OpenAISummarizer::create(std::move(key), "gpt-test"));
  }
  std::unique_ptr<AnthropicSummarizer> anthropic(std::string key = "ak-test") {
    return std::move(*AnthropicSummarizer::create(std::move(key), "claude-test"));
  }

  ChatServer::Request only_request() {
    const auto requests = server.requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? ChatServer::Request{} : requests.front();
  }

  // The prompts read the settings: a library folder of the test's own.
  test::TempDir home;
  test::ScopedEnv xdg{"XDG_DATA_HOME", home.path().string()};
  ChatServer server;
};

TEST_F(CloudBackEnds, OpenAiSendsExactlyTheChatRequest) {
  server.answer({.status = 200, .body = ChatServer::completion("  the reply \n")});
  auto reply = openai()->complete_raw("Sys \"quoted\"", "Ünïcode\nuser", 999);
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(*reply, "  the reply \n");

  const auto request = only_request();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/v1/chat/completions");
  EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  // max_tokens is never sent to a chat-completions service.
  EXPECT_EQ(request.body,
            R"({"messages":[{"content":"Sys \"quoted\"","role":"system"},{"content":"Ünïcode\nuser","role":"user"}],)"
            R"("model":"gpt-test","response_format":{"type":"json_object"},"temperature":0.2})");
}

TEST_F(CloudBackEnds, LocalServerSendsNoAuthorisationAndDropsEveryTrailingSlash) {
  server.answer({.status = 201, .body = ChatServer::completion("ok")});
  auto reply = local_server(server.base_url() + "/v1///")->chat("s", "u");
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(*reply, "ok");
  const auto request = only_request();
  EXPECT_EQ(request.path, "/v1/chat/completions");
  EXPECT_FALSE(request.has_header("Authorization"));
}

TEST_F(CloudBackEnds, AnthropicSendsExactlyTheMessagesRequest) {
  server.answer({.status = 200, .body = R"({"content": [{"type": "text", "text": " answer "}]})"});
  auto reply = anthropic()->complete_raw("System", "User", 300);
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(*reply, " answer ");

  const auto request = only_request();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/v1/messages");
  EXPECT_EQ(request.header("x-api-key"), "ak-test");
  EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_FALSE(request.has_header("Authorization"));
  EXPECT_EQ(request.body,
            R"({"max_tokens":300,"messages":[{"content":"User","role":"user"}],"model":"claude-test","system":"System"})");
}

TEST_F(CloudBackEnds, SummariesReportProgressAndNameTheirSource) {
  const std::string transcript = "Speaker 1: Привет всем\nSpeaker 2: Начнём\n";
  const std::string reply = R"({"title": "Планёрка", "summary": "## Обзор\nКоротко.", "action_points": [{"text": "Написать отчёт", "assignee": "Анна"}]})";
  const struct {
    std::function<std::unique_ptr<Summarizer>()> make;
    std::string reply_body;
    std::string source;
    std::string max_tokens;
  } cases[] = {
      {[&] { return openai(); }, ChatServer::completion(reply), "openai-gpt-test", ""},
      {[&] { return local_server(server.base_url() + "/v1"); }, ChatServer::completion(reply), "local-server-qwen", ""},
      {[&] { return anthropic(); }, json{{"content", {{{"text", reply}}}}}.dump(), "anthropic-claude-test", "4096"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    server.answer({.status = 200, .body = c.reply_body});
    std::vector<float> progress;
    auto result = c.make()->summarize(transcript, [&](float fraction) { progress.push_back(fraction); });
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(*result, (SummaryResult{.title = "Планёрка",
                                      .summary = "## Обзор\nКоротко.",
                                      .action_points = {{.text = "Написать отчёт", .assignee = "Анна"}},
                                      .source = c.source}));
    EXPECT_THAT(progress, ElementsAre(0.1f, 0.25f, 0.9f));

    const auto body = json::parse(server.requests().back().body);
    const std::string user = "Meeting transcript:\n\n" + transcript + "\n\nProduce the JSON summary now.";
    const std::string system = prompt::summary_system_for(transcript);
    EXPECT_THAT(system, HasSubstr("the conversation is in Russian"));
    if (c.max_tokens.empty()) {
      EXPECT_EQ(body["messages"], json::array({{{"content", system}, {"role", "system"}}, {{"content", user}, {"role", "user"}}}));
      EXPECT_FALSE(body.contains("max_tokens"));
    } else {
      EXPECT_EQ(body["system"], system);
      EXPECT_EQ(body["messages"], json::array({{{"content", user}, {"role", "user"}}}));
      EXPECT_EQ(body["max_tokens"].dump(), c.max_tokens);
    }
  }
}

TEST_F(CloudBackEnds, AFailedRequestEndsTheSummaryWithoutFurtherProgress) {
  server.answer({.status = 500, .body = "overloaded"});
  std::vector<float> progress;
  auto result = openai()->summarize("A: hi\n", [&](float fraction) { progress.push_back(fraction); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "HTTP 500 Internal Server Error: overloaded");
  EXPECT_THAT(progress, ElementsAre(0.1f, 0.25f));
}

TEST_F(CloudBackEnds, BadRepliesFailWithTheirTexts) {
  const json no_content = {{"choices", {{{"message", {{"content", nullptr}}}}}}};
  const json number_content = {{"choices", {{{"message", {{"content", 3}}}}}}};
  const struct {
    ChatServer::Reply reply;
    std::string openai_error;
    std::string anthropic_error;
  } cases[] = {
      {{.status = 404, .body = "no such model \"x\"\nat all"},
       "HTTP 404 Not Found: no such model \"x\"\nat all",
       "HTTP 404 Not Found: no such model \"x\"\nat all"},
      {{.status = 401, .body = "bad \xff key"}, "HTTP 401 Unauthorized: bad \uFFFD key",
       "HTTP 401 Unauthorized: bad \uFFFD key"},
      {{.status = 200, .body = "<html>"}, "openai JSON: [json.exception.parse_error", "anthropic JSON: [json.exception.parse_error"},
      {{.status = 200, .body = std::string(200'000, '[')}, "openai JSON: JSON nested deeper than 128 levels",
       "anthropic JSON: JSON nested deeper than 128 levels"},
      {{.status = 200, .body = R"({"choices": [], "content": []})"}, "openai response has no choices[0].message.content",
       "anthropic response has no content[0].text"},
      {{.status = 200, .body = no_content.dump()}, "openai response has no choices[0].message.content",
       "anthropic response has no content[0].text"},
      {{.status = 200, .body = number_content.dump()}, "openai response has no choices[0].message.content",
       "anthropic response has no content[0].text"},
      {{.status = 200, .body = R"({"content": [{"text": 5}]})"}, "openai response has no choices[0].message.content",
       "anthropic response has no content[0].text"},
      {{.status = 200, .body = "", .generated_bytes = 100'000'000},
       "openai-compatible POST: response body exceeds 4194304 bytes", "anthropic POST: response body exceeds 4194304 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.openai_error);
    server.answer(c.reply);
    auto openai_reply = openai()->chat("s", "u");
    ASSERT_FALSE(openai_reply);
    EXPECT_THAT(openai_reply.error().text(), StartsWith(c.openai_error));
    auto anthropic_reply = anthropic()->chat("s", "u", 10);
    ASSERT_FALSE(anthropic_reply);
    EXPECT_THAT(anthropic_reply.error().text(), StartsWith(c.anthropic_error));
  }
}

// A refusal is read by the user: the message a JSON body carries, not the JSON, and never a page of text.
TEST_F(CloudBackEnds, RefusalsGiveTheServersMessage) {
  const struct {
    std::string body;
    std::string shown;
  } cases[] = {
      {R"({"error": {"message": "model failed to load", "type": "server_error", "code": 500}})", "model failed to load"},
      {R"({"error": "model failed to load"})", "model failed to load"},
      {R"({"message": "model failed to load", "status": 500})", "model failed to load"},
      {R"({"detail": "model failed to load"})", "model failed to load"},
      {R"({"error": {"code": 500}})", R"({"error": {"code": 500}})"},
      {R"(["model failed to load"])", R"(["model failed to load"])"},
      {std::string(600, 'x'), std::string(500, 'x') + "…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server.answer({.status = 500, .body = c.body});
    auto reply = openai()->chat("s", "u");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().text(), "HTTP 500 Internal Server Error: " + c.shown);
  }
}

TEST_F(CloudBackEnds, RepliesWithInvalidUtf8ComeBackValid) {
  server.answer({.status = 200, .body = "{\"choices\": [{\"message\": {\"content\": \"caf\xe9 \xff\"}}]}"});
  auto reply = openai()->chat("s", "u");
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(*reply, "caf\uFFFD \uFFFD");
}

TEST_F(CloudBackEnds, TransportFailuresNameTheRequest) {
  auto refused = local_server(refused_base)->chat("s", "u");
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().text(), StartsWith("openai-compatible POST: Couldn't connect to server"));

  for (const std::string base : {"", "not a url", "ftp://127.0.0.1/v1"}) {
    SCOPED_TRACE(base);
    auto malformed = local_server(base)->chat("s", "u");
    ASSERT_FALSE(malformed);
    EXPECT_THAT(malformed.error().text(), StartsWith("openai-compatible POST: "));
  }

  // A key that would smuggle a header is refused before sending, and stays out of the error.
  auto smuggled = anthropic("ak-secret\r\nX-Evil: 1")->chat("s", "u", 1);
  ASSERT_FALSE(smuggled);
  EXPECT_EQ(smuggled.error().text(), "anthropic POST: invalid value for header x-api-key");
  auto smuggled_bearer = openai("sk-secret\n")->chat("s", "u");
  ASSERT_FALSE(smuggled_bearer);
  EXPECT_EQ(smuggled_bearer.error().text(), "openai-compatible POST: invalid value for header Authorization");
  EXPECT_THAT(server.requests(), IsEmpty());
}

// A key goes only to the host it was meant for: a redirect elsewhere, even to the same path on another port, is
// the reply itself, and a cloud service reached over plain HTTP anywhere but this machine gets nothing.
TEST_F(CloudBackEnds, KeysNeverFollowARedirectNorTravelInTheClear) {
  ChatServer elsewhere;
  elsewhere.answer({.body = ChatServer::completion("{}")});
  const struct {
    int status;
    std::string error;
  } redirects[] = {
      {302, "HTTP 302 Found: moved"},
      {307, "HTTP 307 Temporary Redirect: moved"},
      {308, "HTTP 308 Permanent Redirect: moved"},
  };
  for (const auto& [status, error] : redirects) {
    SCOPED_TRACE(status);
    server.answer({.status = status, .body = "moved", .location = elsewhere.base_url() + "/v1/messages"});
    auto sent_to_anthropic = anthropic("ak-secret")->chat("s", "u", 1);
    ASSERT_FALSE(sent_to_anthropic);
    EXPECT_EQ(sent_to_anthropic.error().text(), error);
    server.answer({.status = status, .body = "moved", .location = elsewhere.base_url() + "/v1/chat/completions"});
    auto sent_to_openai = openai("sk-secret")->chat("s", "u");
    ASSERT_FALSE(sent_to_openai);
    EXPECT_EQ(sent_to_openai.error().text(), error);
  }
  EXPECT_THAT(elsewhere.requests(), IsEmpty());

  set_service({.openai_base_url = "http://api.example.invalid/v1",
               .anthropic_messages_url = "http://api.example.invalid/v1/messages"});
  auto plain_anthropic = anthropic("ak-secret")->chat("s", "u", 1);
  ASSERT_FALSE(plain_anthropic);
  EXPECT_EQ(plain_anthropic.error().text(),
            "anthropic POST: a key is sent only over HTTPS, not over http to api.example.invalid");
  auto plain_openai = openai("sk-secret")->chat("s", "u");
  ASSERT_FALSE(plain_openai);
  EXPECT_EQ(plain_openai.error().text(),
            "openai-compatible POST: a key is sent only over HTTPS, not over http to api.example.invalid");
}

TEST_F(CloudBackEnds, AHungServerTimesOut) {
  auto service_now = service();
  service_now.request_timeout = std::chrono::milliseconds(300);
  set_service(service_now);
  auto hang = std::make_shared<test::Gate>();
  server.answer({.status = 200, .body = ChatServer::completion("late"), .hang = hang});
  auto openai_reply = openai()->chat("s", "u");
  auto anthropic_reply = anthropic()->chat("s", "u", 1);
  hang->open();
  ASSERT_FALSE(openai_reply);
  EXPECT_THAT(openai_reply.error().text(), StartsWith("openai-compatible POST: Timeout was reached"));
  ASSERT_FALSE(anthropic_reply);
  EXPECT_THAT(anthropic_reply.error().text(), StartsWith("anthropic POST: Timeout was reached"));
}

TEST_F(CloudBackEnds, ServerModelListsKeepTheStringIdsInOrder) {
  const struct {
    std::string body;
    std::vector<std::string> expected;
  } cases[] = {
      {R"({"object": "list", "data": [{"id": "b"}, {"id": 3}, "c", {"name": "d"}, null, {"id": "a"}]})", {"b", "a"}},
      {R"({"data": []})", {}},
      {R"({"models": [{"id": "x"}]})", {}},
      {R"({"data": {"id": "x"}})", {}},
      {R"([{"id": "x"}])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server.answer({.status = 200, .body = c.body});
    auto models = list_server_models(server.base_url() + "/v1//");
    ASSERT_TRUE(models) << models.error().text();
    EXPECT_EQ(*models, c.expected);
  }
  const auto request = server.requests().back();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/v1/models");
  EXPECT_FALSE(request.has_header("Authorization"));
}

TEST_F(CloudBackEnds, ServerModelListFailuresNameTheirStep) {
  server.answer({.status = 404, .body = "nope"});
  auto missing = list_server_models(server.base_url() + "/v1");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "HTTP 404 Not Found: nope");

  server.answer({.status = 200, .body = "{"});
  auto malformed = list_server_models(server.base_url() + "/v1");
  ASSERT_FALSE(malformed);
  EXPECT_THAT(malformed.error().text(), StartsWith("models JSON: "));

  auto refused = list_server_models(refused_base);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().text(), StartsWith("GET http://127.0.0.1:1/v1/models: Couldn't connect to server"));
}

TEST_F(CloudBackEnds, DetectionTakesTheFirstServerThatAnswers) {
  EXPECT_THAT(loopback_server_addresses(), ElementsAre("http://127.0.0.1:1234/v1", "http://127.0.0.1:11434/v1"));
  EXPECT_EQ(loopback_server_addresses().front(), settings::default_local_server_url());

  server.answer({.status = 200, .body = R"({"data": []})"});
  const std::string answering = server.base_url() + "/v1/";
  EXPECT_EQ(autodetect_local_server({std::string(refused_base), answering}), answering);
  EXPECT_EQ(autodetect_local_server({answering, std::string(refused_base)}), answering);
  EXPECT_EQ(server.requests().size(), 2u);

  server.answer({.status = 500, .body = "down"});
  EXPECT_EQ(autodetect_local_server({std::string(refused_base), answering}), std::nullopt);
}

TEST_F(CloudBackEnds, DetectionGivesUpOnAHungServerAfterItsProbeTime) {
  auto hang = std::make_shared<test::Gate>();
  server.answer({.status = 200, .body = R"({"data": []})", .hang = hang});
  test::ChatServer second;
  second.answer({.status = 200, .body = R"({"data": [{"id": "m"}]})"});
  // Without the probe's time-out this would wait for the first server for ever.
  const auto found = autodetect_local_server({server.base_url() + "/v1", second.base_url() + "/v1"});
  hang->open();
  EXPECT_EQ(found, second.base_url() + "/v1");
}

}  // namespace
}  // namespace minutari::summarize::cloud
