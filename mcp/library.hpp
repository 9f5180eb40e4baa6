#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// The library as the server reads it: plain values copied out of the core's flat interface, which owns
// every handle for the length of one call only. A read that fails throws ReadFailure: an empty answer
// always means the library holds nothing of the kind.
namespace minutari::mcp::library {

// What the core said when a read failed ("database is locked", "interrupted").
class ReadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads stop once `budget` has passed from the budget's making, and at once when `stop` is asked for (from
// any thread), until it ends.
class ReadBudget {
 public:
  ReadBudget(std::chrono::milliseconds budget, std::stop_token stop);
  ~ReadBudget();
  ReadBudget(const ReadBudget&) = delete;
  ReadBudget& operator=(const ReadBudget&) = delete;

  bool spent() const { return std::chrono::steady_clock::now() >= deadline_; }

 private:
  std::chrono::steady_clock::time_point deadline_;
  std::optional<std::stop_callback<void (*)()>> stopping_;
};

// While it lasts, every read sees the library in one state, whatever the application commits meanwhile: an
// answer made of several reads never mixes two. Made and ended on one thread, after open_read_only.
class Snapshot {
 public:
  Snapshot();
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
};

struct Meeting {
  std::string id;
  std::string title;
  int64_t started_at = 0;  // Unix seconds
  int64_t ended_at = 0;    // 0 while unknown
  std::optional<int64_t> duration_secs;  // none where the meeting's stored times are impossible
  std::string app_name;
  std::string status;
  std::string summary;
};

struct Segment {
  int64_t id = 0;
  std::string meeting_id;
  int64_t start_ms = 0;
  int64_t end_ms = 0;
  std::string speaker;
  std::string text;
  std::string snippet;  // keyword hits only: the matched words between "**"
  float score = 0;      // semantic hits only
};

struct MeetingHit {
  Meeting meeting;
  bool matched_title = false;
  bool matched_summary = false;
  std::vector<std::string> matched_speakers;
};

struct Named {
  int64_t id = 0;
  std::string name;
};

struct Folder {
  int64_t id = 0;
  std::string name;
  int64_t parent_id = 0;  // 0 at the top
};

struct ActionPoint {
  int64_t id = 0;
  std::string meeting_id;
  std::string text;
  std::string assignee;
  bool done = false;
};

// Opens the library for reading beside the application, the demo library's when `demo`; the reason when
// there is none to read (yet: it is looked for again at the next call). Before every other read.
std::optional<std::string> open_read_only(bool demo);

// Newest first; a negative limit means all.
std::vector<Meeting> recent_meetings(int64_t limit);

// The meetings that started from `from` to `to` (Unix seconds, both included): how many, and the first
// `limit` of them, newest first; only those are read.
struct MeetingPage {
  int64_t total = 0;
  std::vector<Meeting> meetings;
};
MeetingPage meetings_started(int64_t from, int64_t to, int64_t limit);
std::vector<Meeting> meetings_in_folder(int64_t folder_id);  // the folder and every folder below it
std::vector<Meeting> meetings_with_tag(int64_t tag_id);
std::vector<Meeting> meetings_with_speaker(std::string_view speaker);
std::optional<Meeting> meeting(std::string_view id);

std::vector<Segment> segments(std::string_view meeting_id);
std::vector<MeetingHit> search_meetings(std::string_view query, int64_t limit);
std::vector<Segment> search_segments(std::string_view query, int64_t limit);
// Whether the semantic index can be asked: switched on and its model on disk.
bool semantic_search_available();
std::vector<Segment> semantic_search(std::string_view query, int64_t limit);

std::vector<std::string> participants(std::string_view meeting_id);
std::vector<Named> tags();
std::vector<Named> tags_of(std::string_view meeting_id);
std::vector<Folder> folders();
int64_t folder_id_of(std::string_view meeting_id);  // 0 for none
std::vector<ActionPoint> action_points(std::string_view meeting_id);
std::vector<ActionPoint> open_action_points(int64_t limit);

}  // namespace minutari::mcp::library
