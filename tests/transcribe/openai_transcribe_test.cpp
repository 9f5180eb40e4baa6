#include "core/transcribe/openai_transcribe.hpp"

#include "core/paths.hpp"
#include "core/openai_service.hpp"
#include "core/transcribe/state.hpp"
#include "tests/support/env.hpp"
#include "tests/support/file_names.hpp"
#include "tests/support/gate.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/unwritable_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opusfile.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

namespace minutari::transcribe::openai {
namespace {

// The OpenAI service, pointed at a loopback server here.
namespace api = ::minutari::openai;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using whisper::Segment;
namespace fs = std::filesystem;

struct Part {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

struct Recorded {
  std::string authorization;
  std::vector<Part> parts;
  // What the audio cache folder held while the request ran.
  std::vector<std::string> cache_files;
};

struct Reply {
  int status = 200;
  std::string body;
};

// The 48 kHz length of an Ogg Opus stream, as an independent decoder reads it.
int64_t decoded_length(const std::string& bytes) {
  int error = 0;
  OggOpusFile* file = op_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &error);
  if (file == nullptr) return -1;
  const int64_t length = op_pcm_total(file, -1);
  op_free(file);
  return length;
}

class OpenAiTranscribe : public ::testing::Test {
 protected:
  void TearDown() override { answer.open(); }
  void SetUp() override {
    server.server().Post("/v1/audio/transcriptions", [this](const httplib::Request& req, httplib::Response& res,
                                                            const httplib::ContentReader& read) {
      Recorded request{.authorization = req.get_header_value("Authorization"), .parts = {}, .cache_files = {}};
      read(
          [&](const httplib::MultipartFormData& part) {
            request.parts.push_back({part.name, part.filename, part.content_type, ""});
            return true;
          },
          [&](const char* data, size_t size) {
            request.parts.back().content.append(data, size);
            return true;
          });
      request.cache_files = test::sorted_file_names(cache());
      std::size_t index = 0;
      {
        std::lock_guard lock(mutex);
        index = requests.size();
        requests.push_back(std::move(request));
      }
      const Reply reply = respond(index);
      res.status = reply.status;
      res.set_content(reply.body, "application/json");
    });
    server.start();
    api::set_service({.base_url = server.base_url(), .timeout = std::chrono::seconds(60)});
  }

  fs::path cache() const { return *paths::audio_cache_dir(); }

  Result<std::vector<Segment>> transcribe(std::size_t sample_count, std::string_view key = "sk-test") {
    const std::vector<float> samples(sample_count, 0.0f);
    return transcribe_openai(key, "whisper-1", samples);
  }

  test::TempDir data_home;
  test::ScopedEnv xdg{"XDG_DATA_HOME", data_home.path().string()};
  std::mutex mutex;
  std::vector<Recorded> requests;
  std::function<Reply(std::size_t)> respond = [](std::size_t) { return Reply{200, R"({"segments": []})"}; };
  // Held by a reply that must come too late; opened when the test is over, so that the server can stop.
  test::Gate answer;
  // Last, so that it stops before the handlers' state goes.
  test::LoopbackServer server;
};

TEST(OpenAiChunks, SplitsIntoPiecesOf600Seconds) {
  const std::vector<float> samples(2 * chunk_samples + 1);
  const auto sizes = [&](std::size_t count) {
    std::vector<std::size_t> result;
    for (auto chunk : split_into_chunks(std::span(samples).first(count))) result.push_back(chunk.size());
    return result;
  };
  EXPECT_THAT(sizes(0), IsEmpty());
  EXPECT_THAT(sizes(1), ElementsAre(1u));
  EXPECT_THAT(sizes(chunk_samples), ElementsAre(chunk_samples));
  EXPECT_THAT(sizes(chunk_samples + 1), ElementsAre(chunk_samples, 1u));
  EXPECT_THAT(sizes(2 * chunk_samples + 1), ElementsAre(chunk_samples, chunk_samples, 1u));
}

TEST_F(OpenAiTranscribe, UploadsEachChunkAsOpusFormAndMapsItsTimes) {
  respond = [](std::size_t index) {
    if (index == 0) return Reply{200, R"({"segments": [{"start": 0, "end": 1.5, "text": "First"}]})"};
    return Reply{200, R"({"segments": [{"start": 1.2345, "end": 2.0, "text": " Hi "}], "text": "ignored"})"};
  };
  auto segments = transcribe(chunk_samples + 1);
  ASSERT_TRUE(segments) << segments.error().text();
  EXPECT_THAT(*segments, ElementsAre(Segment{"First", 0, 1500}, Segment{"Hi", 601234, 602000}));
  EXPECT_FLOAT_EQ(progress(), 1.0f);

  ASSERT_EQ(requests.size(), 2u);
  const std::regex chunk_name("openai-asr-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.ogg");
  const int64_t expected_48k_lengths[] = {3 * int64_t{chunk_samples}, 3};
  for (std::size_t k = 0; k < requests.size(); ++k) {
    SCOPED_TRACE(k);
    const auto& request = requests[k];
    EXPECT_EQ(request.authorization, "Bearer sk-test");
    ASSERT_EQ(request.parts.size(), 4u);
    const auto& file = request.parts[3];
    EXPECT_THAT(request.parts, ElementsAre(
        testing::AllOf(testing::Field(&Part::name, "model"), testing::Field(&Part::content, "whisper-1")),
        testing::AllOf(testing::Field(&Part::name, "response_format"), testing::Field(&Part::content, "verbose_json")),
        testing::AllOf(testing::Field(&Part::name, "timestamp_granularities[]"), testing::Field(&Part::content, "segment")),
        testing::AllOf(testing::Field(&Part::name, "file"), testing::Field(&Part::content_type, "audio/ogg"))));
    EXPECT_TRUE(std::regex_match(file.filename, chunk_name)) << file.filename;
    // The upload exists only while its request runs.
    EXPECT_THAT(request.cache_files, ElementsAre(file.filename));
    EXPECT_EQ(decoded_length(file.content), expected_48k_lengths[k]);
  }
  EXPECT_NE(requests[0].parts[3].filename, requests[1].parts[3].filename);
  EXPECT_THAT(test::sorted_file_names(cache()), IsEmpty());
}

TEST_F(OpenAiTranscribe, RefusedChunkFailsTheTrackAndKeepsProgressOfEarlierChunks) {
  respond = [](std::size_t index) {
    if (index == 1) return Reply{401, R"({"error": "bad key"})"};
    return Reply{200, R"({"segments": [{"start": 0, "end": 1, "text": "dropped"}]})"};
  };
  auto segments = transcribe(2 * chunk_samples + 1);
  ASSERT_FALSE(segments);
  EXPECT_EQ(segments.error().text(),
            R"(openai transcribe chunk 2/3: openai transcriptions HTTP 401 Unauthorized: bad key)");
  EXPECT_FLOAT_EQ(progress(), 0.55f + 0.45f / 3.0f);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_THAT(test::sorted_file_names(cache()), IsEmpty());
}

TEST_F(OpenAiTranscribe, ReadsSegmentsLeniently) {
  const struct {
    std::string reply;
    std::vector<Segment> expected;
  } cases[] = {
      {R"({"segments": [{"start": 3, "text": "no end"}, {"end": 2.5, "text": "no start"}]})",
       {{"no end", 3000, 3000}, {"no start", 0, 2500}}},
      {R"({"segments": [{"start": 1, "end": 2, "text": " \t\u3000 "}, 7, {"start": 1, "text": 5},
                        {"start": "1", "end": null, "text": "kept"}]})",
       {{"kept", 0, 0}}},
      {R"({"segments": [{"start": -1.5, "end": 1e300, "text": "extremes"}]})",
       {{"extremes", -1500, std::numeric_limits<int64_t>::max()}}},
      {R"({"segments": [], "text": "hello"})", {}},
      {R"({"text": " hello "})", {{"hello", 0, 0}}},
      {R"({"segments": {"start": 1}, "text": "whole"})", {{"whole", 0, 0}}},
      {R"({"text": 4})", {}},
      {R"([1, 2])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    respond = [&](std::size_t) { return Reply{200, c.reply}; };
    auto segments = transcribe(1600);
    ASSERT_TRUE(segments) << segments.error().text();
    EXPECT_EQ(*segments, c.expected);
  }
}

TEST_F(OpenAiTranscribe, BadRepliesFailUnderTheChunkContext) {
  const struct {
    Reply reply;
    std::string error_start;
  } cases[] = {
      {{200, "not json"}, "openai transcribe chunk 1/1: openai JSON: [json.exception.parse_error"},
      {{200, std::string(100'000, '[')}, "openai transcribe chunk 1/1: openai JSON: JSON nested deeper than 128 levels"},
      {{500, "overloaded"}, "openai transcribe chunk 1/1: openai transcriptions HTTP 500 Internal Server Error: overloaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error_start);
    respond = [&](std::size_t) { return c.reply; };
    auto segments = transcribe(1600);
    ASSERT_FALSE(segments);
    EXPECT_THAT(segments.error().text(), StartsWith(c.error_start));
    EXPECT_THAT(test::sorted_file_names(cache()), IsEmpty());
  }
}

TEST_F(OpenAiTranscribe, ReadsAReplyOfSeveralMegabytes) {
  std::string reply = R"({"segments": [)";
  constexpr int count = 100'000;
  for (int i = 0; i < count; ++i) reply += (i ? "," : "") + std::string(R"({"start": 1, "end": 2, "text": "word"})");
  reply += "]}";
  ASSERT_GT(reply.size(), 3u << 20);
  respond = [&](std::size_t) { return Reply{200, reply}; };
  auto segments = transcribe(1600);
  ASSERT_TRUE(segments) << segments.error().text();
  EXPECT_EQ(segments->size(), std::size_t{count});
}

TEST_F(OpenAiTranscribe, ServerThatNeverAnswersHitsTheTimeOut) {
  api::set_service({.base_url = server.base_url(), .timeout = std::chrono::milliseconds(300)});
  respond = [this](std::size_t) {
    answer.pass();
    return Reply{200, "{}"};
  };
  auto segments = transcribe(1600);
  ASSERT_FALSE(segments);
  EXPECT_THAT(segments.error().text(),
              StartsWith("openai transcribe chunk 1/1: openai transcriptions POST: Timeout was reached"));
  EXPECT_THAT(test::sorted_file_names(cache()), IsEmpty());
}

TEST_F(OpenAiTranscribe, NeedsAKeyOnlyWhenThereIsAudio) {
  auto nothing = transcribe(0, "");
  ASSERT_TRUE(nothing);
  EXPECT_THAT(*nothing, IsEmpty());

  auto refused = transcribe(1600, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "OpenAI API key not set");
  EXPECT_THAT(requests, IsEmpty());
}

TEST_F(OpenAiTranscribe, UnwritableCacheFailsBeforeSending) {
  ASSERT_TRUE(paths::audio_cache_dir());
  test::UnwritableFile locked(cache());
  if (!locked.active()) GTEST_SKIP() << "the file system cannot lock the cache folder";
  auto segments = transcribe(1600);
  ASSERT_FALSE(segments);
  EXPECT_THAT(segments.error().text(), StartsWith("openai transcribe chunk 1/1: encode chunk to opus: "));
  EXPECT_THAT(requests, IsEmpty());
}

}  // namespace
}  // namespace minutari::transcribe::openai
