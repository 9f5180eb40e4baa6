// minutari-mcp as an assistant client meets it: the real server over pipes, reading a real library that this
// process keeps open for writing, as the running application does.
#include "tests/mcp/mcp_fixture.hpp"
#include "tests/support/json_shapes.hpp"

#include <set>

namespace minutari::test {
namespace {

using nlohmann::json;

// `depth` arrays and objects, each inside the one before.
std::string nested(int depth) {
  std::string opened, closed;
  for (int level = 0; level < depth; ++level) {
    opened += level % 2 == 0 ? "[" : "{\"a\":";
    closed.insert(0, level % 2 == 0 ? "]" : "}");
  }
  return opened + "1" + closed;
}

TEST_F(McpServer, HandshakeAgreesOnARevisionAndAnswersPing) {
  const std::vector<std::pair<std::string, std::string>> revisions{
      {"2025-06-18", "2025-06-18"}, {"2024-11-05", "2024-11-05"}, {"2099-01-01", "2025-06-18"}};
  for (const auto& [asked, agreed] : revisions) {
    McpSession session(server());
    const json result = session.initialize(asked);
    EXPECT_EQ(result.at("protocolVersion"), agreed) << asked;
    EXPECT_EQ(result.at("serverInfo").at("name"), "minutari-mcp");
    EXPECT_TRUE(result.at("capabilities").contains("tools"));
    // The initialized notification got no answer: the next line answers the ping.
    const json pong = session.request("ping");
    EXPECT_EQ(pong.at("id"), 2);
    EXPECT_EQ(pong.at("result"), json::object());
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.rest(), "") << "nothing but answers on standard output";
  }
}

TEST_F(McpServer, ListsTheFiveToolsWithSchemasForTheirRevision) {
  add_meeting("11111111-0000-4000-8000-000000000001", "Planning", 0);
  for (const std::string revision : {"2025-06-18", "2024-11-05"}) {
    McpSession session(server());
    session.initialize(revision);
    const json tools = session.request("tools/list").at("result").at("tools");
    std::vector<std::string> names;
    for (const auto& tool : tools) {
      names.push_back(tool.at("name"));
      EXPECT_EQ(tool.at("inputSchema").at("type"), "object");
      EXPECT_EQ(tool.contains("outputSchema"), revision == "2025-06-18") << tool.at("name");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"search_meetings", "list_meetings", "get_meeting", "get_transcript",
                                               "list_action_points"}));
    // Older clients read the text; structured results are for the revision that has them.
    EXPECT_EQ(session.call("list_meetings").contains("structuredContent"), revision == "2025-06-18");
  }
}

TEST_F(McpServer, MalformedAndUnknownInputGetsJsonRpcErrorsAndTheSessionGoesOn) {
  struct Case {
    std::string line;
    int code;
    json id;
  };
  const std::vector<Case> cases{
      {"this is not json", -32700, nullptr},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping")", -32700, nullptr},
      {R"([{"jsonrpc":"2.0","id":2,"method":"ping"}])", -32600, nullptr},
      {"42", -32600, nullptr},
      {R"({"jsonrpc":"2.0","id":3})", -32600, 3},
      {R"({"id":4,"method":"ping"})", -32600, 4},
      {R"({"jsonrpc":"1.0","id":5,"method":"ping"})", -32600, 5},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", -32600, nullptr},
      {R"({"jsonrpc":"2.0","id":6,"method":7})", -32600, 6},
      {R"({"jsonrpc":"2.0","id":"seven","method":"resources/list"})", -32601, "seven"},
      {R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"delete_meeting"}})", -32602, 8},
      {R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{}})", -32602, 9},
      {R"({"jsonrpc":"2.0","id":10,"method":"initialize","params":{}})", -32602, 10},
      {R"({"jsonrpc":"2.0","id":11,"method":"ping","params":[1]})", -32602, 11},
      // Nesting far past any message's, in a request (whose id is still answered) and in a notification.
      {R"({"jsonrpc":"2.0","id":12,"method":"ping","params":{"a":)" + nested(100'000) + "}}", -32600, 12},
      {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"list_meetings","arguments":)" + nested(100'000) +
           "}}",
       -32600, nullptr},
      {nested(100'000), -32600, nullptr},
  };
  McpSession session(server());
  session.initialize();
  for (const auto& test : cases) {
    const json reply = json::parse(session.exchange(test.line));
    EXPECT_EQ(reply.at("jsonrpc"), "2.0") << test.line.substr(0, 200);
    EXPECT_EQ(reply.at("id"), test.id) << test.line.substr(0, 200);
    EXPECT_EQ(reply.at("error").at("code"), test.code) << test.line.substr(0, 200);
    EXPECT_FALSE(reply.contains("result")) << test.line.substr(0, 200);
    if (test.code == -32600 && test.line.size() > 100'000) {
      EXPECT_EQ(reply.at("error").at("message"), "Invalid Request: nested too deeply");
    }
  }
  // The message itself is the first level: 64 levels are read as usual, 65 refused.
  const auto ping_nested = [](int id, int depth) {
    return fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"ping","params":{{"a":{}}}}})", id, nested(depth - 2));
  };
  EXPECT_EQ(json::parse(session.exchange(ping_nested(13, 64))).at("result"), json::object());
  const json too_deep = json::parse(session.exchange(ping_nested(14, 65)));
  EXPECT_EQ(too_deep.at("id"), 14);
  EXPECT_EQ(too_deep.at("error").at("message"), "Invalid Request: nested too deeply");
  // Unknown notifications and blank lines are not answered; a client's response to nothing is dropped.
  session.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})");
  session.send("");
  session.send(R"({"jsonrpc":"2.0","id":99,"result":{}})");
  EXPECT_EQ(session.request("ping").at("result"), json::object());
  // A message far too large is refused without being kept, and the next one is read as usual.
  const json refusal = json::parse(session.exchange(std::string(5 * 1024 * 1024, 'x')));
  EXPECT_EQ(refusal.at("error").at("code"), -32600);
  EXPECT_EQ(session.request("ping").at("result"), json::object());
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.rest(), "");
}

TEST_F(McpServer, LinesOfAnyShapeUpToTheLimitAreAnsweredAndTheSessionGoesOn) {
  // Nearly 4 MB each: a line of this size is read in time proportional to its length, whatever its shape.
  const std::string keys = many_keys(440'000);
  const std::string deep = deep_arrays(2'000'000);
  McpSession session(server());
  session.initialize();
  // Many times what the lines take: a reader slower than in proportion to a line's length fails here, long
  // before the run's time-out.
  session.limit_time(std::chrono::minutes(2));
  // A notification is never answered, and holds nothing up: the next line's answer comes next.
  session.send(R"({"jsonrpc":"2.0","method":"notifications/progress","params":)" + keys + "}");
  struct Case {
    std::string line;
    json expected;  // the result, or the error's message
  };
  const std::vector<Case> cases{
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)" + keys + "}", json::object()},
      {R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"a":)" + empty_objects(1'300'000) + "}}", json::object()},
      {R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"a":)" + deep + "}}", "Invalid Request: nested too deeply"},
  };
  for (const auto& test : cases) {
    ASSERT_LE(test.line.size(), std::size_t{4} * 1024 * 1024);
    const json reply = json::parse(session.exchange(test.line));
    if (test.expected.is_object()) {
      EXPECT_EQ(reply.at("result"), test.expected) << reply.dump().substr(0, 300);
    } else {
      EXPECT_EQ(reply.at("error").at("message"), test.expected) << reply.dump().substr(0, 300);
    }
  }
  const json unknown = session.call("list_meetings", json::parse(keys));
  EXPECT_TRUE(unknown.value("isError", false));
  EXPECT_NE(unknown.at("content").at(0).at("text").get<std::string>().find("Unknown argument"), std::string::npos);
  EXPECT_EQ(session.request("ping").at("result"), json::object());
  EXPECT_EQ(session.finish(), 0);
}

}  // namespace
}  // namespace minutari::test

namespace minutari::test {
namespace {

using nlohmann::json;

// A search the full-text index takes many seconds over: each prefix term of three letters expands to
// hundreds of thousands of postings. Within the length limit.
json slow_search() {
  std::string query;
  while (query.size() + 5 <= 500) query += "lin* ";
  return {{"name", "search_meetings"}, {"arguments", {{"query", query}, {"limit", 100}}}};
}

json request(int id, const std::string& method, const json& params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

class McpLargeLibrary : public McpServer {
 protected:
  McpLargeLibrary() {
    fill_large_library(10'000, 30);
    session_.initialize();
  }
  McpSession session_{server()};
};

TEST_F(McpLargeLibrary, ALongCallKeepsToItsBudgetAndPingsAreAnsweredMeanwhile) {
  session_.send(request(100, "tools/call", slow_search()).dump());
  session_.send(request(101, "ping").dump());
  const json first = json::parse(session_.read_line());
  EXPECT_EQ(first.at("id"), 101) << "the ping waits for no tool call";
  const json call = json::parse(session_.read_line());
  ASSERT_EQ(call.at("id"), 100);
  const json& result = call.at("result");
  if (result.value("isError", false)) {
    EXPECT_NE(result.at("content").at(0).at("text").get<std::string>().find("within 2 seconds"), std::string::npos)
        << result.dump();
  } else {
    EXPECT_FALSE(result.at("structuredContent").at("passages").empty());
  }
  // A query far past the length limit is refused before it reaches the index.
  std::string many;
  for (int term = 0; term < 2'000; ++term) many += "ab* ";
  const json refused = session_.call("search_meetings", {{"query", many}});
  EXPECT_TRUE(refused.value("isError", false));
  EXPECT_EQ(structured(session_.call("search_meetings", {{"query", "quetzal"}})).at("passages").size(), 1u);
}

TEST_F(McpLargeLibrary, ACancelledCallIsNeverAnsweredAndTheNextOneIs) {
  session_.send(request(200, "tools/call", slow_search()).dump());
  session_.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":200,"reason":"user"}})");
  session_.send(request(201, "tools/call", {{"name", "list_meetings"}, {"arguments", {{"limit", 1}}}}).dump());
  session_.send(request(202, "ping").dump());
  std::set<int> answered;
  for (int line = 0; line < 2; ++line) answered.insert(json::parse(session_.read_line()).at("id").get<int>());
  EXPECT_EQ(answered, (std::set<int>{201, 202}));
  // Cancelling what is not running, or is already answered, changes nothing.
  session_.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":201}})");
  EXPECT_EQ(structured(session_.call("list_meetings", {{"limit", 1}})).at("total"), 10'000);
  EXPECT_EQ(session_.finish(), 0);
  EXPECT_EQ(session_.rest(), "");
}

}  // namespace
}  // namespace minutari::test
