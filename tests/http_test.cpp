#include "core/http.hpp"

#include "tests/support/gate.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace minutari::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    other.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Linked-Etag", "from-elsewhere");
      res.set_content("payload", "application/octet-stream");
    });
    other.start();
    auto& s = server.server();
    s.Get("/resolve", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Linked-Etag", "first");
      res.set_redirect("/canonical");
    });
    s.Get("/canonical", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Linked-Etag", "second");
      res.set_redirect(other.base_url() + "/file");
    });
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such model", "text/plain");
    });
    s.Get("/big", [this](const httplib::Request&, httplib::Response& res) { res.set_content(big_body, "application/octet-stream"); });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      answer.pass();
      res.set_content("late", "text/plain");
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      last_request = req;
      res.status = 201;
      res.set_content(req.body, "application/json");
    });
    s.Post("/parts", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
      part_order.clear();
      read(
          [this](const httplib::MultipartFormData& part) {
            part_order.push_back(part.name + ":" + part.filename);
            return true;
          },
          [](const char*, size_t) { return true; });
      res.set_content("{}", "application/json");
    });
    server.start();
  }
  // The slow reply comes once the test is over, so that the server can stop.
  void TearDown() override { answer.open(); }

  http::Client client(http::ClientOptions options = {}) { return std::move(*http::Client::create(options)); }

  // Another host, as a redirect may lead to one.
  Gate answer;
  LoopbackServer other;
  LoopbackServer server;
  httplib::Request last_request;
  std::vector<std::string> part_order;
  std::string big_body = std::string(300'000, 'x') + "end";
};

TEST_F(Http, GetReturnsStatusAndBodyAndFollowsRedirects) {
  auto c = client();
  auto reply = c.get(server.base_url() + "/moved");
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, "hello");

  auto missing = c.get(server.base_url() + "/missing");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "no such model");
}

TEST_F(Http, PostSendsHeadersAndBody) {
  auto reply = client().post(server.base_url() + "/echo",
                             {{"Authorization", "Bearer sk-test"}, {"Content-Type", "application/json"}},
                             R"({"a":1})");
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(reply->status, 201);
  EXPECT_EQ(reply->body, R"({"a":1})");
  EXPECT_EQ(last_request.get_header_value("Authorization"), "Bearer sk-test");
  EXPECT_EQ(last_request.get_header_value("Content-Type"), "application/json");
}

TEST_F(Http, FormPartsArriveInOrderWithFileNameAndType) {
  TempDir folder;
  const std::string audio("OggS\0\1", 6);
  write_file(folder / "chunk-1.opus", audio);
  const std::vector<http::FormPart> parts{{.name = "model", .text = "whisper-1"},
                                          {.name = "file", .file = folder / "chunk-1.opus", .content_type = "audio/ogg"}};
  auto c = client();
  auto reply = c.post_form(server.base_url() + "/echo", {{"Authorization", "Bearer k"}}, parts);
  ASSERT_TRUE(reply) << reply.error().text();
  EXPECT_EQ(last_request.get_header_value("Authorization"), "Bearer k");
  EXPECT_EQ(last_request.get_file_value("model").content, "whisper-1");
  const auto file = last_request.get_file_value("file");
  EXPECT_EQ(file.filename, "chunk-1.opus");
  EXPECT_EQ(file.content_type, "audio/ogg");
  EXPECT_EQ(file.content, audio);

  ASSERT_TRUE(c.post_form(server.base_url() + "/parts", {}, parts));
  EXPECT_EQ(part_order, (std::vector<std::string>{"model:", "file:chunk-1.opus"}));

  auto missing = c.post_form(server.base_url() + "/parts", {}, {{.name = "file", .file = folder / "absent.opus"}});
  EXPECT_FALSE(missing);
}

TEST_F(Http, StreamedGetDeliversBoundedChunksAfterTheHead) {
  http::ReplyHead head;
  std::string received;
  std::size_t largest = 0;
  auto status = client().get_streamed(
      server.base_url() + "/big",
      [&](const http::ReplyHead& h) -> Status {
        head = h;
        return {};
      },
      [&](std::span<const char> chunk) -> Status {
        largest = std::max(largest, chunk.size());
        received.append(chunk.data(), chunk.size());
        return {};
      },
      4096);
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.content_length, big_body.size());
  EXPECT_EQ(received, big_body);
  EXPECT_LE(largest, 4096u);
}

// A hop on the same host keeps counting as the host's own word; what another host says does not.
TEST_F(Http, StreamedHeadCarriesOnlyTheHeadersOfTheAddressesOwnHost) {
  std::vector<std::string> announced;
  std::string body;
  auto status = client().get_streamed(
      server.base_url() + "/resolve",
      [&](const http::ReplyHead& head) -> Status {
        for (const auto& header : head.origin_headers) {
          if (header.name == "X-Linked-Etag") announced.push_back(header.value);
        }
        return {};
      },
      [&](std::span<const char> chunk) -> Status {
        body.append(chunk.data(), chunk.size());
        return {};
      });
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_EQ(body, "payload");
  EXPECT_EQ(announced, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Http, RequestsCarryingAKeyAreNeverRedirected) {
  last_request = {};
  auto c = client();
  const http::Header key{.name = "x-api-key", .value = "secret", .credential = true};
  auto moved = c.get(server.base_url() + "/moved", {key});
  ASSERT_TRUE(moved) << moved.error().text();
  EXPECT_EQ(moved->status, 302);

  for (const std::string address : {"http://example.invalid/v1", "ftp://example.invalid/v1", "not an address"}) {
    SCOPED_TRACE(address);
    auto refused = c.post(address, {key}, "{}");
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error().text(), HasSubstr("key"));
  }
  // This machine's own servers stay reachable over plain HTTP, by name or address.
  const std::string port = server.base_url().substr(server.base_url().rfind(':'));
  auto by_name = c.post("http://localhost" + port + "/echo", {key}, "{}");
  ASSERT_TRUE(by_name) << by_name.error().text();
  EXPECT_EQ(last_request.get_header_value("x-api-key"), "secret");
}

TEST_F(Http, CallbackErrorsEndTheTransferAsTheyAre) {
  auto c = client();
  auto refused = c.get_streamed(
      server.base_url() + "/missing",
      [](const http::ReplyHead& h) -> Status { return fail("status " + std::to_string(h.status)); },
      [](std::span<const char>) -> Status { return fail("body must not be read"); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "status 404");

  auto stopped = c.get_streamed(
      server.base_url() + "/big", [](const http::ReplyHead&) -> Status { return {}; },
      [](std::span<const char>) -> Status { return fail("write chunk: disk full"); });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().text(), "write chunk: disk full");
}

TEST_F(Http, TransferFailuresAreReported) {
  auto limited = client({.max_body_bytes = 1000}).get(server.base_url() + "/big");
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().text(), "response body exceeds 1000 bytes");

  auto slow = client({.timeout = std::chrono::milliseconds(200)}).get(server.base_url() + "/slow");
  ASSERT_FALSE(slow);
  EXPECT_THAT(slow.error().text(), StartsWith("Timeout was reached"));

  auto refused = client().get("http://127.0.0.1:1/none");
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().text(), StartsWith("Couldn't connect to server"));

  auto unsupported = client().get("file:///etc/passwd");
  ASSERT_FALSE(unsupported);
  EXPECT_THAT(unsupported.error().text(), HasSubstr("protocol"));
}

TEST_F(Http, HeadersWithLineBreaksOrControlCharactersAreNeverSent) {
  auto c = client();
  for (const std::string& value : std::vector<std::string>{"key\r\nX-Injected: 1", "key\n", std::string("k\0y", 3), "k\x7f"}) {
    SCOPED_TRACE(::testing::PrintToString(value));
    last_request = {};
    auto sent = c.post(server.base_url() + "/echo", {{.name = "Authorization", .value = value}}, "{}");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().text(), "invalid value for header Authorization");
    EXPECT_TRUE(last_request.method.empty());
  }
  auto tab = c.post(server.base_url() + "/echo", {{.name = "X-Note", .value = "a\tb"}}, "{}");
  ASSERT_TRUE(tab) << tab.error().text();
  EXPECT_EQ(last_request.get_header_value("X-Note"), "a\tb");
}

TEST(HttpStatus, LineHasTheReasonPhraseWhenThereIsOne) {
  EXPECT_EQ(http::status_line(401), "401 Unauthorized");
  EXPECT_EQ(http::status_line(503), "503 Service Unavailable");
  EXPECT_EQ(http::status_line(599), "599");
}

}  // namespace
}  // namespace minutari::test
