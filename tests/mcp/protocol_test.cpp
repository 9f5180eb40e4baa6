// minutari-mcp as an assistant client meets it: the real server over pipes, reading a real library that this
// process keeps open for writing, as the running application does.
#include "tests/mcp/mcp_fixture.hpp"

namespace minutari::test {
namespace {

using nlohmann::json;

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
  };
  McpSession session(server());
  session.initialize();
  for (const auto& test : cases) {
    const json reply = json::parse(session.exchange(test.line));
    EXPECT_EQ(reply.at("jsonrpc"), "2.0") << test.line;
    EXPECT_EQ(reply.at("id"), test.id) << test.line;
    EXPECT_EQ(reply.at("error").at("code"), test.code) << test.line;
    EXPECT_FALSE(reply.contains("result")) << test.line;
  }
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

}  // namespace
}  // namespace minutari::test
