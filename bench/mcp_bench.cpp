// minutari-mcp answering an assistant over a library of 10,000 finished meetings with 30 transcript lines
// and two recorded tracks each: a tool call's whole round trip through the server's pipes (target: under
// 100 ms for search_meetings and get_transcript, under 40 ms for list_meetings, which gives every meeting's
// duration read from its tracks), the slowest search the server accepts (bounded by its 2 s budget per
// call), and the server's resident memory afterwards. Then what a client that floods the server costs: the
// round trip of a line of nearly 4 MB of each awkward shape (target: well under 1 s), the server's peak memory
// while large calls wait behind a slow one, and how soon the server ends once 3,000 calls are queued and its
// input closes (target: within the 2 s reading budget).
#include "bench/library_fixture.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/db/db.hpp"
#include "core/interface/library.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/json_shapes.hpp"
#include "tests/support/mcp_session.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace test = minutari::test;

constexpr int meeting_count = 10'000;
constexpr int segments_per_meeting = 30;
constexpr int track_seconds = 2;

std::string meeting_id(int m) { return fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m); }

// Every meeting ends `track_seconds` after its start and has its microphone and system tracks on disk: links
// to one real Opus track, each a path of its own as a recorded meeting's are.
void give_every_meeting_tracks(minutari::db::sqlite::Connection& connection, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const fs::path wav = folder / "source.wav", track = folder / "source.opus";
  minutari::test::write_wav_i16(wav, 48000, 1, minutari::test::tone_i16(track_seconds * 48000, 1, 440, 0.3));
  minutari::bench::ok(minutari::audio::wav_to_opus(wav, track));
  for (int m = 0; m < meeting_count; ++m) {
    for (const char* kind : {"mic", "sys"}) fs::create_hard_link(track, folder / fmt::format("{}.{}.opus", meeting_id(m), kind));
  }
  minutari::bench::ok(connection.execute_batch(fmt::format(
      "UPDATE meetings SET ended_at = started_at + {0}, mic_path = '{1}/' || id || '.mic.opus', "
      "sys_path = '{1}/' || id || '.sys.opus'",
      track_seconds, folder.string())));
}

class Library {
 public:
  Library() : folder_("minutari-mcp-bench") {
    setenv("XDG_DATA_HOME", (folder_.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_.path() / "config").c_str(), 1);
    const std::filesystem::path library = folder_.path() / "data" / "Minutari";
    std::filesystem::create_directories(library);
    auto connection = minutari::bench::bulk_connection(library / "db.sqlite");
    minutari::bench::BulkTranscripts transcripts(connection);
    for (int m = 0; m < meeting_count; ++m) {
      transcripts.meeting(meeting_id(m), 1'700'000'000 + int64_t{m} * 3600);
      for (int s = 0; s < segments_per_meeting; ++s) {
        transcripts.segment(meeting_id(m), s * 5000, s * 5000 + 4500, fmt::format("Speaker {}", 1 + (s + m) % 4),
                            fmt::format("Line {} of meeting {}: we should check the numbers before Friday.", s, m));
      }
    }
    transcripts.commit();
    give_every_meeting_tracks(connection, library / "Audio");
  }

 private:
  minutari::bench::ScratchFolder folder_;
};

minutari::test::McpSession& session() {
  static Library library;
  static minutari::test::McpSession instance(MINUTARI_MCP_SERVER);
  static const bool initialized = (instance.initialize(), true);
  (void)initialized;
  return instance;
}

void call(benchmark::State& state, const std::string& tool, const nlohmann::json& arguments) {
  auto& server = session();
  for (auto _ : state) {
    const auto result = server.call(tool, arguments);
    if (result.value("isError", false)) state.SkipWithError(result.dump().c_str());
  }
  state.counters["server_rss_mb"] = server.status_kb("VmRSS") / 1024;
  state.counters["server_peak_rss_mb"] = server.status_kb("VmHWM") / 1024;
}

void BM_search_meetings_common_word(benchmark::State& state) { call(state, "search_meetings", {{"query", "numbers"}}); }
void BM_search_meetings_rare_word(benchmark::State& state) {
  call(state, "search_meetings", {{"query", "meeting 7777"}});
}
void BM_get_transcript(benchmark::State& state) {
  call(state, "get_transcript", {{"meeting_id", meeting_id(7777)}});
}

// The longest query the server takes, made of the shortest prefixes it takes, of words in every line: each
// term expands to every posting of the library. Answered or stopped, the call returns; "stopped" is the share
// of calls the budget ended.
std::string slowest_query() {
  const std::vector<std::string> prefixes{"lin*", "mee*", "sho*", "che*", "the*", "num*", "bef*", "fri*"};
  std::string query;
  for (std::size_t i = 0; query.size() + prefixes[i % prefixes.size()].size() < 500; ++i) {
    query += prefixes[i % prefixes.size()] + " ";
  }
  return query;
}

void BM_search_meetings_slowest_allowed(benchmark::State& state) {
  const std::string query = slowest_query();
  auto& server = session();
  int stopped = 0;
  for (auto _ : state) {
    const auto result = server.call("search_meetings", {{"query", query}, {"limit", 100}});
    if (result.value("isError", false)) {
      const std::string text = result.at("content").at(0).at("text");
      if (text.find("within 2 seconds") == std::string::npos) state.SkipWithError(text.c_str());
      ++stopped;
    }
  }
  state.counters["stopped"] = benchmark::Counter(stopped, benchmark::Counter::kAvgIterations);
}

std::string tool_request(int id, const std::string& tool, const nlohmann::json& arguments) {
  return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"},
                        {"params", {{"name", tool}, {"arguments", arguments}}}}
      .dump();
}

std::string ping_with(const std::string& params) {
  return R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)" + params + "}";
}

// The processor time the server has used, in milliseconds: on a loaded machine, what a line costs the server
// itself, apart from waiting for a processor.
double server_cpu_ms(pid_t pid) {
  std::ifstream stat(fmt::format("/proc/{}/stat", pid));
  const std::string fields((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream after_name(fields.substr(fields.rfind(')') + 2));
  std::vector<std::string> values{std::istream_iterator<std::string>(after_name), {}};
  // utime and stime, the 14th and 15th fields, counted from the state (the 3rd).
  return (std::stod(values.at(11)) + std::stod(values.at(12))) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void line_round_trip(benchmark::State& state, const std::string& line) {
  auto& server = session();
  const double cpu_before = server_cpu_ms(server.pid());
  for (auto _ : state) {
    const auto answer = server.exchange(line);
    if (answer.find("\"id\":1") == std::string::npos) state.SkipWithError(answer.substr(0, 200).c_str());
  }
  state.counters["line_mb"] = static_cast<double>(line.size()) / (1024 * 1024);
  state.counters["server_cpu_ms"] = server_cpu_ms(server.pid()) - cpu_before;
}

// Lines of nearly 4 MB (the largest the server reads), each answered or refused.
void BM_line_of_440000_keys(benchmark::State& state) { line_round_trip(state, ping_with(test::many_keys(440'000))); }
void BM_line_of_1300000_empty_objects(benchmark::State& state) {
  line_round_trip(state, ping_with(R"({"a":)" + test::empty_objects(1'300'000) + "}"));
}
void BM_line_of_deep_arrays(benchmark::State& state) {
  line_round_trip(state, ping_with(R"({"a":)" + test::deep_arrays(2'000'000) + "}"));
}
// The notification is never answered: the ping after it is.
void BM_notification_of_440000_keys_then_ping(benchmark::State& state) {
  const std::string notification = R"({"jsonrpc":"2.0","method":"notifications/progress","params":)" + test::many_keys(440'000) + "}";
  auto& server = session();
  for (auto _ : state) {
    server.send(notification);
    if (server.request("ping").contains("error")) state.SkipWithError("the ping failed");
  }
}

// A fresh server's peak resident memory after 60 calls of a 3.9 MB text each are sent behind the slowest
// search, read back while they are sent, as a client that floods the server does.
void BM_peak_memory_while_large_calls_wait(benchmark::State& state) {
  session();  // the library
  const std::string query(3'900'000, 'a');
  constexpr int calls = 60;
  for (auto _ : state) {
    minutari::test::McpSession server(MINUTARI_MCP_SERVER);
    server.initialize();
    std::thread client([&] {
      server.send(tool_request(1, "search_meetings", {{"query", slowest_query()}, {"limit", 100}}));
      for (int id = 2; id <= calls + 1; ++id) {
        server.send(tool_request(id, "search_meetings", {{"query", query}}));
      }
    });
    int busy = 0;
    for (int answer = 0; answer <= calls; ++answer) {
      busy += server.read_line().find("Server busy") != std::string::npos ? 1 : 0;
    }
    client.join();
    state.counters["server_peak_rss_mb"] = server.status_kb("VmHWM") / 1024;
    state.counters["busy"] = busy;
  }
}

// From the end of input to the server's exit, with 3,000 calls of list_meetings sent (all it takes waiting,
// the rest told it is busy) and answers read on another thread.
void BM_exit_after_end_of_input_with_3000_calls_queued(benchmark::State& state) {
  session();  // the library
  const std::string call = tool_request(1, "list_meetings", {{"limit", 50}});
  for (auto _ : state) {
    state.PauseTiming();
    minutari::test::McpSession server(MINUTARI_MCP_SERVER);
    server.initialize();
    std::thread reader([&] { server.wait_for_end(); });
    for (int id = 0; id < 3'000; ++id) server.send(call);
    state.ResumeTiming();
    server.close_input();
    reader.join();
  }
}

// The lengths kept in the library, as the application's reads keep them: each measures what it has time for.
void store_every_length() {
  session();  // the library
  auto* db = minutari::db::try_db();
  for (int read = 0; read < 100; ++read) {
    if (minutari::bench::ok(db->stored_lengths(std::nullopt)).size() == std::size_t{meeting_count}) return;
    (void)minutari::interface::library_list_meetings(-1);
  }
  throw std::runtime_error("the application's reads did not keep every length");
}

// The server list_meetings is timed against: this build's, or the one MINUTARI_MCP_BEFORE names.
std::string server_binary(bool before) {
  if (!before) return MINUTARI_MCP_SERVER;
  const char* named = std::getenv("MINUTARI_MCP_BEFORE");
  return named != nullptr ? named : "";
}

// A fresh server's first list_meetings, on the library as it is or once it keeps every length;
// "server_cpu_ms" is the processor time that call cost the server.
void list_first_call(benchmark::State& state, bool before, bool lengths_kept) {
  session();  // the library
  if (lengths_kept) store_every_length();
  const std::string binary = server_binary(before);
  if (binary.empty()) return state.SkipWithError("MINUTARI_MCP_BEFORE names no server to compare with");
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<minutari::test::McpSession> server(std::in_place, binary);
    server->initialize();
    const double cpu_before = server_cpu_ms(server->pid());
    state.ResumeTiming();
    if (server->call("list_meetings", {{"limit", 50}}).value("isError", false)) state.SkipWithError("list failed");
    state.PauseTiming();
    state.counters["server_cpu_ms"] = server_cpu_ms(server->pid()) - cpu_before;
    server.reset();  // the server's exit is no part of its first call
    state.ResumeTiming();
  }
}

// Later calls of one server, after its first, on a library that keeps every length.
void list_later_calls(benchmark::State& state, bool before) {
  store_every_length();
  const std::string binary = server_binary(before);
  if (binary.empty()) return state.SkipWithError("MINUTARI_MCP_BEFORE names no server to compare with");
  static std::map<std::string, std::unique_ptr<minutari::test::McpSession>> servers;
  auto& server = servers[binary];
  if (!server) {
    server = std::make_unique<minutari::test::McpSession>(binary);
    server->initialize();
    (void)server->call("list_meetings", {{"limit", 50}});
  }
  const double cpu_before = server_cpu_ms(server->pid());
  for (auto _ : state) {
    if (server->call("list_meetings", {{"limit", 50}}).value("isError", false)) state.SkipWithError("list failed");
  }
  state.counters["server_cpu_ms"] = server_cpu_ms(server->pid()) - cpu_before;
  state.counters["server_rss_mb"] = server->status_kb("VmRSS") / 1024;
}

// Both servers on a library without lengths, as an older build leaves it, then on one that keeps every length.
void BM_list_meetings_before_unkept_first_call(benchmark::State& state) { list_first_call(state, true, false); }
void BM_list_meetings_unkept_first_call(benchmark::State& state) { list_first_call(state, false, false); }
void BM_list_meetings_before_first_call(benchmark::State& state) { list_first_call(state, true, true); }
void BM_list_meetings_before(benchmark::State& state) { list_later_calls(state, true); }
void BM_list_meetings_first_call(benchmark::State& state) { list_first_call(state, false, true); }
void BM_list_meetings(benchmark::State& state) { list_later_calls(state, false); }

BENCHMARK(BM_search_meetings_common_word)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_search_meetings_rare_word)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_get_transcript)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_list_meetings_before_unkept_first_call)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 5); });
BENCHMARK(BM_list_meetings_unkept_first_call)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 5); });
BENCHMARK(BM_list_meetings_before_first_call)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 5); });
BENCHMARK(BM_list_meetings_before)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_list_meetings_first_call)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 5); });
BENCHMARK(BM_list_meetings)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_search_meetings_slowest_allowed)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 20); });
BENCHMARK(BM_line_of_440000_keys)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 10); });
BENCHMARK(BM_line_of_1300000_empty_objects)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 10); });
BENCHMARK(BM_line_of_deep_arrays)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 10); });
BENCHMARK(BM_notification_of_440000_keys_then_ping)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 10); });
BENCHMARK(BM_peak_memory_while_large_calls_wait)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_exit_after_end_of_input_with_3000_calls_queued)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 5); });

}  // namespace
