// The calls that wait behind a running one: how many wait and what they hold, and what becomes of them when
// the client goes. The call thread is held by its own answer: one larger than a pipe holds cannot be written
// while the test reads nothing, so the calls sent once it has begun writing wait.
#include "tests/mcp/mcp_fixture.hpp"

#include <map>
#include <sstream>
#include <thread>

namespace minutari::test {
namespace {

using nlohmann::json;

constexpr int library_size = 500;

std::string tool_request(int id, const std::string& tool, const json& arguments) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"},
              {"params", {{"name", tool}, {"arguments", arguments}}}}
      .dump();
}

// Every meeting of the library: an answer far larger than a pipe holds.
std::string blocking_call(int id) { return tool_request(id, "list_meetings", {{"limit", library_size}}); }
std::string small_call(int id) { return tool_request(id, "list_meetings", {{"limit", 1}}); }

bool is_busy(const json& answer) {
  return answer.contains("error") && answer.at("error").at("code") == -32000 &&
         answer.at("error").at("message").get<std::string>().starts_with("Server busy");
}

std::vector<json> lines_of(const std::string& text) {
  std::vector<json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

class McpQueue : public McpServer {
 protected:
  McpQueue() {
    fill_large_library(library_size, 1);
    session_.initialize();
  }

  // Sends a call that holds the call thread, once it holds it.
  void hold_the_calls() {
    session_.send(blocking_call(1));
    session_.wait_for_output();
  }

  // Answers by id until `count` have come, each id once.
  std::map<int, json> answers(std::size_t count) {
    std::map<int, json> by_id;
    while (by_id.size() < count) {
      json answer = json::parse(session_.read_line());
      const int id = answer.at("id");
      EXPECT_TRUE(by_id.emplace(id, std::move(answer)).second) << "answered twice: " << id;
    }
    return by_id;
  }

  McpSession session_{server()};
};

TEST_F(McpQueue, CallsBeyondTheWaitingBoundAreToldTheServerIsBusy) {
  // A hundred calls may wait: the hundred and first after the held one is refused at once.
  hold_the_calls();
  constexpr int last = 150;
  for (int id = 2; id <= last; ++id) session_.send(small_call(id));
  session_.wait_until_input_handled();
  const auto by_id = answers(last);
  EXPECT_EQ(by_id.at(1).at("result").at("structuredContent").at("meetings").size(), std::size_t{library_size});
  EXPECT_TRUE(is_busy(by_id.at(102))) << by_id.at(102).dump();
  for (int id = 2; id <= 101; ++id) {
    EXPECT_EQ(by_id.at(id).at("result").at("structuredContent").at("total"), library_size) << id;
  }
  for (int id = 103; id <= last; ++id) {
    const json& answer = by_id.at(id);
    if (!is_busy(answer)) {
      EXPECT_EQ(answer.at("result").at("structuredContent").at("total"), library_size) << id;
    }
  }
  EXPECT_EQ(structured(session_.call("list_meetings", {{"limit", 1}})).at("total"), library_size);
}

TEST_F(McpQueue, TheWaitingCallsHoldABoundedAmountOfText) {
  // Four requests of nearly 4 MB may wait; a fifth is refused, and the server's memory stays near what four
  // hold. Each is refused as too long once it runs.
  const std::string query(3'900'000, 'a');
  hold_the_calls();
  for (int id = 2; id <= 6; ++id) session_.send(tool_request(id, "search_meetings", {{"query", query}}));
  session_.wait_until_input_handled();
  const auto by_id = answers(6);
  EXPECT_TRUE(is_busy(by_id.at(6))) << by_id.at(6).dump().substr(0, 300);
  for (int id = 2; id <= 5; ++id) {
    EXPECT_TRUE(by_id.at(id).at("result").value("isError", false)) << id;
  }
  // Far below what the calls would take as parsed values kept while waiting; a generous bound beside the
  // 16 MB of text that may wait. AddressSanitizer keeps freed memory aside to catch late uses, so under it
  // the peak says nothing of what the server holds.
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(session_.status_kb("VmHWM"), 200.0 * 1024);
#endif
}

TEST_F(McpQueue, AtTheEndOfInputWaitingCallsAreDroppedUnanswered) {
  hold_the_calls();
  for (int id = 2; id <= 50; ++id) session_.send(small_call(id));
  session_.wait_until_input_handled();
  // The end of input is read while the held call's answer is still being written: all the others wait.
  session_.close_input_and_wait_until_read();
  EXPECT_EQ(session_.wait_for_end(), 0);
  const auto rest = lines_of(session_.rest());
  ASSERT_EQ(rest.size(), 1u) << "only the answer being written at the end of input is sent";
  EXPECT_EQ(rest.front().at("id"), 1);
}

TEST_F(McpQueue, AClientThatStopsReadingEndsTheServer) {
  session_.close_output();
  session_.send(small_call(1));
  EXPECT_EQ(session_.wait_for_end(), 0) << "the input is still open";
}

TEST_F(McpQueue, ThreeThousandCallsThenTheEndOfInputAndTheServerEnds) {
  int exit_code = -1;
  std::thread reader([&] { exit_code = session_.wait_for_end(); });
  for (int id = 1; id <= 3'000; ++id) session_.send(blocking_call(id));
  session_.close_input();
  reader.join();
  EXPECT_EQ(exit_code, 0);
  const auto rest = lines_of(session_.rest());
  EXPECT_LT(rest.size(), 3'000u) << "calls waiting at the end are never answered";
  for (const auto& answer : rest) {
    if (!is_busy(answer)) {
      EXPECT_EQ(answer.at("result").at("structuredContent").at("total"), library_size);
    }
  }
}

}  // namespace
}  // namespace minutari::test
