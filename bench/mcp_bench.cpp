// minutari-mcp answering an assistant over a library of 10,000 finished meetings with 30 transcript lines
// and two recorded tracks each: a tool call's whole round trip through the server's pipes (target: under
// 100 ms for search_meetings and get_transcript, under 40 ms for list_meetings, which gives every meeting's
// duration read from its tracks), the slowest search the server accepts (bounded by its 2 s budget per
// call), and the server's resident memory afterwards.
#include "bench/library_fixture.hpp"
#include "core/audio/opus_writer.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/mcp_session.hpp"

#include <fmt/format.h>

#include <fstream>

namespace {

constexpr int meeting_count = 10'000;
constexpr int segments_per_meeting = 30;
constexpr int track_seconds = 2;

std::string meeting_id(int m) { return fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m); }

// A counter of the server's /proc status in kB.
double server_kb(pid_t pid, const std::string& field) {
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1));
  }
  return -1;
}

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
  state.counters["server_rss_mb"] = server_kb(server.pid(), "VmRSS") / 1024;
  state.counters["server_peak_rss_mb"] = server_kb(server.pid(), "VmHWM") / 1024;
}

void BM_search_meetings_common_word(benchmark::State& state) { call(state, "search_meetings", {{"query", "numbers"}}); }
void BM_search_meetings_rare_word(benchmark::State& state) {
  call(state, "search_meetings", {{"query", "meeting 7777"}});
}
void BM_get_transcript(benchmark::State& state) {
  call(state, "get_transcript", {{"meeting_id", meeting_id(7777)}});
}
void BM_list_meetings(benchmark::State& state) { call(state, "list_meetings", {{"limit", 50}}); }

// The longest query the server takes, made of the shortest prefixes it takes, of words in every line: each
// term expands to every posting of the library. Answered or stopped, the call returns; "stopped" is the share
// of calls the budget ended.
void BM_search_meetings_slowest_allowed(benchmark::State& state) {
  const std::vector<std::string> prefixes{"lin*", "mee*", "sho*", "che*", "the*", "num*", "bef*", "fri*"};
  std::string query;
  for (std::size_t i = 0; query.size() + prefixes[i % prefixes.size()].size() < 500; ++i) {
    query += prefixes[i % prefixes.size()] + " ";
  }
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

BENCHMARK(BM_search_meetings_common_word)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_search_meetings_rare_word)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_get_transcript)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_list_meetings)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 30); });
BENCHMARK(BM_search_meetings_slowest_allowed)->Apply([](auto* b) { minutari::bench::per_call_percentiles(b, 20); });

}  // namespace
