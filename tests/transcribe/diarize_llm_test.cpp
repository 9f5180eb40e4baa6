#include "core/transcribe/diarize_llm.hpp"

#include "core/openai_service.hpp"
#include "tests/support/gate.hpp"
#include "tests/support/http_server.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <thread>

namespace minutari::transcribe::openai {
namespace {

// The OpenAI service, pointed at a loopback server here.
namespace api = ::minutari::openai;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using whisper::Segment;
using Speakers = std::vector<std::optional<uint32_t>>;
using json = nlohmann::json;
constexpr auto none = std::nullopt;

constexpr std::string_view expected_prompt =
    "You are a speaker diarization engine. You receive a numbered list of utterances from the remote side of a "
    "phone/video call (the local user is excluded). Assign each utterance to a speaker using 0-based integer ids, "
    "reusing the same id for the same person and incrementing for each new distinct voice as it first appears. "
    "Use conversational context \xE2\x80\x94 turn-taking, names, addressing \xE2\x80\x94 to decide. Return ONLY a "
    "JSON object of the exact form {\"speakers\": [<int>, ...]} with exactly one integer per utterance, in order.";

struct Recorded {
  std::string authorization;
  std::string content_type;
  std::string body;
};

class DiarizeLlm : public ::testing::Test {
 protected:
  void TearDown() override { answer.open(); }
  void SetUp() override {
    server.server().Post("/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        requests.push_back({req.get_header_value("Authorization"), req.get_header_value("Content-Type"), req.body});
      }
      if (delay) answer.pass();
      res.status = status;
      res.set_content(reply, "application/json");
    });
    server.start();
    api::set_service({.base_url = server.base_url(), .timeout = std::chrono::seconds(60)});
  }

  // A chat reply whose message content is `content`.
  void reply_content(const std::string& content) {
    reply = json{{"choices", json::array({{{"message", {{"role", "assistant"}, {"content", content}}}}})}}.dump();
  }

  Result<Speakers> diarize(std::size_t count, std::string_view key = "sk-test") {
    const std::vector<Segment> utterances(count, Segment{"Hello.", 0, 1000});
    return diarize_llm(key, "gpt-4o-mini", utterances);
  }

  std::mutex mutex;
  std::vector<Recorded> requests;
  int status = 200;
  std::string reply;
  // With `delay`, a reply waits for `answer`, which opens when the test is over, so that the server can stop.
  bool delay = false;
  test::Gate answer;
  test::LoopbackServer server;
};

TEST_F(DiarizeLlm, SendsTheFixedPromptAndNumberedTextsInACompactSortedBody) {
  reply_content(R"({"speakers": [0, 1]})");
  const std::vector<Segment> utterances = {{"Hello.", 1200, 2500}, {"  Hi there\n", 3000, 4000}};
  auto speakers = diarize_llm("sk-test", "gpt-4o-mini", utterances);
  ASSERT_TRUE(speakers) << speakers.error().text();
  EXPECT_EQ(*speakers, (Speakers{0, 1}));

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].authorization, "Bearer sk-test");
  EXPECT_EQ(requests[0].content_type, "application/json");
  EXPECT_EQ(expected_prompt.size(), 518u);
  std::string escaped_prompt(expected_prompt);
  for (std::size_t at = 0; (at = escaped_prompt.find('"', at)) != std::string::npos; at += 2) escaped_prompt.insert(at, "\\");
  EXPECT_EQ(requests[0].body,
            R"({"messages":[{"content":")" + escaped_prompt + R"(","role":"system"},)" +
                R"({"content":"There are 2 utterances. Return the speakers array with 2 integers.\n\n0: Hello.\n1: Hi there\n",)" +
                R"("role":"user"}],"model":"gpt-4o-mini","response_format":{"type":"json_object"},"temperature":0.0})");
}

TEST_F(DiarizeLlm, MapsEachUtteranceToTheNumberTheReplyGaveIt) {
  const struct {
    std::string speakers;
    Speakers expected;
  } cases[] = {
      {"[0, 1, -3, 2.0]", {0, 1, 0, none}},
      {"[1]", {1, none, none, none}},
      {"[0, 0, 0, 0, 1]", {0, 0, 0, 0}},
      {"[]", {none, none, none, none}},
      {"[4294967295, 4294967296, 9223372036854775808, 18446744073709551616]", {4294967295u, 0, none, none}},
      {"[9223372036854775807, 4294967301, 9223372036854775809, 99999999999999999999]", {4294967295u, 5, none, none}},
      {"[-9223372036854775808, -1, -0, -99999999999999999999]", {0, 0, 0, 0}},
      {"[-9223372036854775809, -1e30, -1.0, -99999999999999999999.5]", {0, none, none, none}},
      {R"(["1", null, true, 1e0])", {none, none, none, none}},
      {R"([{"id": 1}, [2], 3, 7])", {none, none, 3, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speakers);
    reply_content(R"({"speakers": )" + c.speakers + "}");
    auto speakers = diarize(4);
    ASSERT_TRUE(speakers) << speakers.error().text();
    EXPECT_EQ(*speakers, c.expected);
  }
}

TEST_F(DiarizeLlm, BadRepliesFailWithTheirOwnWords) {
  const json no_content = json{{"choices", json::array({{{"message", {{"content", 3}}}}})}};
  const std::string deep(100'000, '[');
  const struct {
    int status;
    std::string reply;
    std::string error_start;
  } cases[] = {
      {401, "invalid key", "openai chat HTTP 401 Unauthorized: invalid key"},
      {200, "<html>", "openai JSON: [json.exception.parse_error"},
      {200, deep, "openai JSON: JSON nested deeper than 128 levels"},
      {200, R"({"choices": []})", "openai response has no choices[0].message.content"},
      {200, R"({"choices": [{"text": "x"}]})", "openai response has no choices[0].message.content"},
      {200, no_content.dump(), "openai response has no choices[0].message.content"},
      {200, "[]", "openai response has no choices[0].message.content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error_start);
    status = c.status;
    reply = c.reply;
    auto speakers = diarize(2);
    ASSERT_FALSE(speakers);
    EXPECT_THAT(speakers.error().text(), StartsWith(c.error_start));
  }
}

TEST_F(DiarizeLlm, ContentMustBeAnObjectWithASpeakersArray) {
  std::string deep_objects;
  for (int i = 0; i < 100'000; ++i) deep_objects += R"({"a":)";
  const struct {
    std::string content;
    std::string error_start;
  } cases[] = {
      {"Speaker 1, then speaker 2", "diarization JSON content: [json.exception.parse_error"},
      {deep_objects, "diarization JSON content: JSON nested deeper than 128 levels"},
      {R"({"labels": [0, 1]})", "diarization response missing 'speakers' array"},
      {R"({"speakers": 2})", "diarization response missing 'speakers' array"},
      {"[0, 1]", "diarization response missing 'speakers' array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error_start);
    reply_content(c.content);
    auto speakers = diarize(2);
    ASSERT_FALSE(speakers);
    EXPECT_THAT(speakers.error().text(), StartsWith(c.error_start));
  }
}

TEST_F(DiarizeLlm, ReadsAReplyOfSeveralMegabytes) {
  std::string list = "[5";
  while (list.size() < (3u << 20)) list += ",1";
  reply_content(R"({"speakers": )" + list + "]}");
  auto speakers = diarize(3);
  ASSERT_TRUE(speakers) << speakers.error().text();
  EXPECT_EQ(*speakers, (Speakers{5, 1, 1}));
}

TEST_F(DiarizeLlm, NeedsAKeyOnlyWhenThereAreUtterances) {
  auto nothing = diarize(0, "");
  ASSERT_TRUE(nothing);
  EXPECT_THAT(*nothing, IsEmpty());

  auto refused = diarize(1, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "OpenAI API key not set");
  EXPECT_THAT(requests, IsEmpty());
}

TEST_F(DiarizeLlm, ServerThatNeverAnswersHitsTheTimeOut) {
  api::set_service({.base_url = server.base_url(), .timeout = std::chrono::milliseconds(300)});
  delay = true;
  auto speakers = diarize(2);
  ASSERT_FALSE(speakers);
  EXPECT_THAT(speakers.error().text(), StartsWith("openai chat POST: Timeout was reached"));
}

}  // namespace
}  // namespace minutari::transcribe::openai
