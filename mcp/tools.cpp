#include "mcp/tools.hpp"

#include "mcp/catalogue.hpp"
#include "mcp/dates.hpp"
#include "mcp/folders.hpp"
#include "mcp/library.hpp"
#include "mcp/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

namespace minutari::mcp {

namespace {

// Returns the error of a checked value from the enclosing tool.
#define TRY(name, checked)                                            \
  auto name##_checked = (checked);                                    \
  if (!name##_checked) return std::unexpected(name##_checked.error()); \
  auto name = std::move(*name##_checked)

Json nullable(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

// Null where another program stored a time no meeting has.
Json date(int64_t unix_seconds) {
  auto written = dates::iso_local(unix_seconds);
  return written ? Json(std::move(*written)) : Json(nullptr);
}

Json meeting_fields(const library::Meeting& meeting) {
  return Json{{"id", meeting.id},
              {"title", meeting.title},
              {"started_at", date(meeting.started_at)},
              {"duration_seconds", meeting.duration_secs ? Json(*meeting.duration_secs) : Json(nullptr)},
              {"application", meeting.app_name},
              {"status", meeting.status}};
}

// Titles and start times of the meetings that passages and action points belong to, each read once. An id
// that another program stored in bytes that are not UTF-8 comes with U+FFFD in their place, and no lookup by
// id finds it again; its meeting is found among all meetings, whose ids come the same way. A meeting whose row
// cannot be read is none: lists leave it out, and what belongs to it with it.
class MeetingNames {
 public:
  const library::Meeting* operator[](const std::string& id) {
    auto found = meetings_.find(id);
    if (found == meetings_.end()) found = meetings_.emplace(id, read(id)).first;
    return found->second ? &*found->second : nullptr;
  }

 private:
  std::optional<library::Meeting> read(const std::string& id) {
    if (auto meeting = library::meeting(id)) return meeting;
    // Only an id with U+FFFD can stand for bytes that are not UTF-8.
    if (all_read_ || id.find("\uFFFD") == std::string::npos) return std::nullopt;
    all_read_ = true;
    for (auto& meeting : library::recent_meetings(-1)) meetings_.emplace(meeting.id, std::move(meeting));
    const auto listed = meetings_.find(id);
    return listed != meetings_.end() ? listed->second : std::nullopt;
  }

  std::map<std::string, std::optional<library::Meeting>> meetings_;
  bool all_read_ = false;
};

// The passage as listed, none when its meeting cannot be read.
std::optional<Json> passage(const library::Segment& segment, MeetingNames& names, bool semantic) {
  const library::Meeting* meeting = names[segment.meeting_id];
  if (meeting == nullptr) return std::nullopt;
  Json entry{{"meeting_id", segment.meeting_id},
             {"meeting_title", meeting->title},
             {"start_ms", segment.start_ms},
             {"end_ms", segment.end_ms},
             {"time", dates::clock(segment.start_ms)},
             {"speaker", segment.speaker},
             {"text", segment.text}};
  if (!semantic) entry["snippet"] = segment.snippet;
  entry["match"] = semantic ? "semantic" : "keyword";
  if (semantic) entry["score"] = std::round(segment.score * 1000) / 1000;
  return entry;
}

// How long one call may read: an assistant waits for the answer, and the next call waits behind it.
constexpr std::chrono::milliseconds read_budget{2000};
// The range of start times that leaves none out.
constexpr int64_t earliest_start = std::numeric_limits<int64_t>::min();
constexpr int64_t latest_start = std::numeric_limits<int64_t>::max();
// The largest integer a client's JSON numbers all carry exactly.
constexpr int64_t largest_id = int64_t{1} << 53;
// How long the folder paths an error lists may be together: enough to choose from, where those of a tree
// thousands deep would take gigabytes.
constexpr std::size_t listed_paths_length = 10'000;
// The fewest characters before a "*" in a search.
constexpr std::size_t shortest_prefix = 3;

Checked<Json> search_meetings(const Arguments& arguments) {
  TRY(query, arguments.text("query", true, 500));
  TRY(limit, arguments.integer("limit", 1, 100, 20));
  if (const auto term = short_prefix_term(*query, shortest_prefix)) {
    return std::unexpected(fmt::format("\"{}\" is too short a prefix: put at least {} letters before a \"*\".",
                                       *term, shortest_prefix));
  }
  Json meetings = Json::array();
  for (const auto& hit : library::search_meetings(*query, limit)) {
    Json matched = Json::array();
    if (hit.matched_title) matched.push_back("title");
    if (hit.matched_summary) matched.push_back("summary");
    if (!hit.matched_speakers.empty()) matched.push_back("speakers");
    Json entry = meeting_fields(hit.meeting);
    entry["matched_in"] = std::move(matched);
    entry["matched_speakers"] = hit.matched_speakers;
    meetings.push_back(std::move(entry));
  }
  MeetingNames names;
  Json passages = Json::array();
  std::set<int64_t> seen;
  for (const auto& segment : library::search_segments(*query, limit)) {
    seen.insert(segment.id);
    if (auto entry = passage(segment, names, false)) passages.push_back(std::move(*entry));
  }
  const bool semantic = library::semantic_search_available();
  if (semantic) {
    for (const auto& segment : library::semantic_search(*query, limit)) {
      if (!seen.insert(segment.id).second) continue;
      if (auto entry = passage(segment, names, true)) passages.push_back(std::move(*entry));
    }
  }
  return Json{{"query", *query}, {"semantic", semantic}, {"meetings", std::move(meetings)}, {"passages", std::move(passages)}};
}

// The error for a name that names none of `known`, `left_out` more not listed.
std::string unknown_name(std::string_view kind, const std::string& name, const std::vector<std::string>& known,
                         std::size_t left_out = 0) {
  if (known.empty() && left_out == 0) {
    return fmt::format("No {} named \"{}\": the library has no {}s.", kind, name, kind);
  }
  if (known.empty()) {
    return fmt::format("No {} named \"{}\". The library has {} {}s, too long to list here.", kind, name, left_out, kind);
  }
  const std::string more = left_out > 0 ? fmt::format(", and {} more", left_out) : std::string();
  return fmt::format("No {} named \"{}\". The {}s are: {}{}.", kind, name, kind, fmt::join(known, ", "), more);
}

// The one named thing called `name`, or the error listing what there is.
Checked<int64_t> find_named(const std::vector<library::Named>& things, const std::string& name, std::string_view kind) {
  std::vector<std::string> names;
  for (const auto& thing : things) {
    if (thing.name == name) return thing.id;
    names.push_back(thing.name);
  }
  return std::unexpected(unknown_name(kind, name, names));
}

// The folders a folder argument (a path or a name) or a folder id means.
Checked<std::vector<int64_t>> chosen_folders(const std::optional<std::string>& folder, std::optional<int64_t> folder_id) {
  const FolderTree tree(library::folders());
  if (folder_id) {
    if (tree.contains(*folder_id)) return std::vector{*folder_id};
    return std::unexpected(fmt::format("No folder has the id {}.", *folder_id));
  }
  auto ids = tree.named(*folder);
  if (!ids.empty()) return ids;
  const auto listed = tree.paths(listed_paths_length);
  return std::unexpected(unknown_name("folder", *folder, listed, tree.size() - listed.size()));
}

// The meetings in any of `folders` (and their subfolders), each once, newest first.
std::vector<library::Meeting> meetings_in_folders(const std::vector<int64_t>& folders) {
  if (folders.size() == 1) return library::meetings_in_folder(folders.front());
  std::vector<library::Meeting> found;
  std::set<std::string> seen;
  for (const int64_t folder : folders) {
    for (auto& meeting : library::meetings_in_folder(folder)) {
      if (seen.insert(meeting.id).second) found.push_back(std::move(meeting));
    }
  }
  std::ranges::stable_sort(found, std::greater{}, &library::Meeting::started_at);
  return found;
}

Json meeting_list(int64_t total, const std::vector<library::Meeting>& shown) {
  Json meetings = Json::array();
  for (const auto& meeting : shown) meetings.push_back(meeting_fields(meeting));
  return Json{{"total", total}, {"meetings", std::move(meetings)}};
}

// The meetings every given filter lets through (at least one is given), newest first.
Checked<std::vector<library::Meeting>> filtered_meetings(const std::optional<std::string>& folder,
                                                         std::optional<int64_t> folder_id,
                                                         const std::optional<std::string>& tag,
                                                         const std::optional<std::string>& speaker) {
  std::vector<std::vector<library::Meeting>> selections;
  if (folder || folder_id) {
    TRY(ids, chosen_folders(folder, folder_id));
    selections.push_back(meetings_in_folders(ids));
  }
  if (tag) {
    TRY(id, find_named(library::tags(), *tag, "tag"));
    selections.push_back(library::meetings_with_tag(id));
  }
  if (speaker) selections.push_back(library::meetings_with_speaker(*speaker));
  std::vector<library::Meeting> kept = std::move(selections.front());
  for (std::size_t i = 1; i < selections.size(); ++i) {
    std::set<std::string> ids;
    for (const auto& meeting : selections[i]) ids.insert(meeting.id);
    std::erase_if(kept, [&](const library::Meeting& meeting) { return !ids.contains(meeting.id); });
  }
  return kept;
}

Checked<Json> list_meetings(const Arguments& arguments) {
  TRY(folder, arguments.text("folder", false));
  TRY(folder_id, arguments.optional_integer("folder_id", 1, largest_id));
  TRY(tag, arguments.text("tag", false));
  TRY(speaker, arguments.text("speaker", false));
  TRY(from, arguments.date("from", false));
  TRY(to, arguments.date("to", true));
  TRY(limit, arguments.integer("limit", 1, 500, 50));
  if (from && to && *from > *to) return std::unexpected("The date \"from\" lies after \"to\".");
  if (folder && folder_id) return std::unexpected("Give \"folder\" or \"folder_id\", not both.");
  const int64_t earliest = from.value_or(earliest_start);
  const int64_t latest = to.value_or(latest_start);
  if (!folder && !folder_id && !tag && !speaker) {
    // Only the page shown is read: a large library costs a count, not a conversion of every meeting.
    const auto page = library::meetings_started(earliest, latest, limit);
    return meeting_list(page.total, page.meetings);
  }
  TRY(selected, filtered_meetings(folder, folder_id, tag, speaker));
  std::erase_if(selected, [&](const library::Meeting& meeting) {
    return meeting.started_at < earliest || meeting.started_at > latest;
  });
  const auto total = static_cast<int64_t>(selected.size());
  selected.resize(std::min<std::size_t>(selected.size(), static_cast<std::size_t>(limit)));
  return meeting_list(total, selected);
}

Checked<library::Meeting> existing_meeting(const std::string& id) {
  auto meeting = library::meeting(id);
  if (!meeting) return std::unexpected(fmt::format("No meeting has the id \"{}\". Find ids with list_meetings or search_meetings.", id));
  return std::move(*meeting);
}

Checked<Json> get_meeting(const Arguments& arguments) {
  TRY(id, arguments.text("meeting_id", true));
  TRY(meeting, existing_meeting(*id));
  Json tags = Json::array();
  for (const auto& tag : library::tags_of(meeting.id)) tags.push_back(tag.name);
  Json folder = nullptr;
  if (const int64_t folder_id = library::folder_id_of(meeting.id); folder_id > 0) {
    if (auto path = FolderTree(library::folders()).path(folder_id)) folder = std::move(*path);
  }
  Json actions = Json::array();
  for (const auto& action : library::action_points(meeting.id)) {
    actions.push_back({{"id", action.id}, {"text", action.text}, {"assignee", nullable(action.assignee)}, {"done", action.done}});
  }
  Json result = meeting_fields(meeting);
  result["ended_at"] = meeting.ended_at > 0 ? date(meeting.ended_at) : Json(nullptr);
  result["participants"] = library::participants(meeting.id);
  result["tags"] = std::move(tags);
  result["folder"] = std::move(folder);
  result["summary"] = nullable(meeting.summary);
  result["action_points"] = std::move(actions);
  return result;
}

// The cursor is the index of the page's first segment among those in the time range.
Checked<std::size_t> page_start(const std::optional<std::string>& cursor) {
  if (!cursor) return 0;
  std::size_t index = 0;
  const char* end = cursor->data() + cursor->size();
  const auto [stop, error] = std::from_chars(cursor->data(), end, index);
  if (error != std::errc() || stop != end) return std::unexpected("The cursor is not one this server gave out.");
  return index;
}

Checked<Json> get_transcript(const Arguments& arguments) {
  TRY(id, arguments.text("meeting_id", true));
  TRY(from, arguments.seconds("from_seconds"));
  TRY(to, arguments.seconds("to_seconds"));
  TRY(cursor, arguments.text("cursor", false, 20));
  TRY(limit, arguments.integer("limit", 1, 1000, 200));
  if (from && to && *from >= *to) return std::unexpected("\"from_seconds\" must be less than \"to_seconds\".");
  TRY(start, page_start(cursor));
  TRY(meeting, existing_meeting(*id));
  auto segments = library::segments(meeting.id);
  std::erase_if(segments, [&](const library::Segment& segment) {
    return (from && static_cast<double>(segment.end_ms) <= *from * 1000) ||
           (to && static_cast<double>(segment.start_ms) >= *to * 1000);
  });
  if (start > segments.size()) return std::unexpected("The cursor is not one this server gave out.");
  const std::size_t stop = std::min(segments.size(), start + static_cast<std::size_t>(limit));
  Json page = Json::array();
  for (std::size_t i = start; i < stop; ++i) {
    const auto& segment = segments[i];
    page.push_back({{"start_ms", segment.start_ms},
                    {"end_ms", segment.end_ms},
                    {"time", dates::clock(segment.start_ms)},
                    {"speaker", segment.speaker},
                    {"text", segment.text}});
  }
  return Json{{"meeting_id", meeting.id},
              {"title", meeting.title},
              {"segments", std::move(page)},
              {"next_cursor", stop < segments.size() ? Json(std::to_string(stop)) : Json(nullptr)}};
}

Checked<Json> list_action_points(const Arguments& arguments) {
  TRY(limit, arguments.integer("limit", 1, 500, 50));
  MeetingNames meetings;
  Json actions = Json::array();
  for (const auto& action : library::open_action_points(limit)) {
    const library::Meeting* meeting = meetings[action.meeting_id];
    if (meeting == nullptr) continue;
    actions.push_back({{"id", action.id},
                       {"text", action.text},
                       {"assignee", nullable(action.assignee)},
                       {"meeting_id", action.meeting_id},
                       {"meeting_title", meeting->title},
                       {"meeting_started_at", date(meeting->started_at)}});
  }
  return Json{{"action_points", std::move(actions)}};
}

#undef TRY

// A read that failed answers the call with what failed, also logged; a read stopped by the budget, or a search
// text the index cannot parse, says so.
std::string read_failed(std::string_view tool, const library::ReadFailure& failure, const library::ReadBudget& budget) {
  std::fprintf(stderr, "minutari-mcp: %.*s: the library could not be read: %s\n", static_cast<int>(tool.size()),
               tool.data(), failure.what());
  // SQLite's word for a query its progress handler stopped; a lock given up on at the deadline is a lock.
  if (budget.spent() && std::string_view(failure.what()) == "interrupted") {
    return fmt::format("The library could not be read within {} seconds, and the call was stopped. Ask for less: "
                       "fewer or longer words, or a narrower filter.",
                       std::chrono::duration_cast<std::chrono::seconds>(read_budget).count());
  }
  // The core's words for a search text its full-text index cannot parse: the fault is the text's.
  constexpr std::string_view unreadable_search_text = "unreadable search text: ";
  if (const std::string_view why = failure.what(); why.starts_with(unreadable_search_text)) {
    return fmt::format("The search text could not be understood ({}). Use plain words; close every double quote, "
                       "and put AND, OR and NOT only between words and \"*\" only at a word's end.",
                       why.substr(unreadable_search_text.size()));
  }
  return fmt::format("The library could not be read: {}", failure.what());
}

// "There is no Minutari library at …." from the core's "there is no …".
std::string sentence(std::string text) {
  if (!text.empty()) text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  return text + ".";
}

}  // namespace

Checked<Json> call_tool(std::string_view name, const Received& arguments, bool demo, std::stop_token stop) {
  using Tool = Checked<Json> (*)(const Arguments&);
  static const std::map<std::string_view, Tool> tools{{"search_meetings", search_meetings},
                                                      {"list_meetings", list_meetings},
                                                      {"get_meeting", get_meeting},
                                                      {"get_transcript", get_transcript},
                                                      {"list_action_points", list_action_points}};
  const auto tool = tools.find(name);
  const auto schema = input_schema(name);
  if (tool == tools.end() || !schema) return std::unexpected(fmt::format("Unknown tool: {}", name));
  const Arguments read(arguments);
  if (auto known = read.only(schema->at("properties")); !known) return std::unexpected(known.error());
  if (const auto missing = library::open_read_only(demo)) return std::unexpected(sentence(*missing));
  const library::ReadBudget budget(read_budget, std::move(stop));
  try {
    const library::Snapshot snapshot;
    return tool->second(read);
  } catch (const library::ReadFailure& failure) {
    return std::unexpected(read_failed(name, failure, budget));
  }
}

void read_library_ahead(bool demo) {
  if (library::open_read_only(demo)) return;
  const library::ReadBudget budget(read_budget, std::stop_token());
  try {
    const library::Snapshot snapshot;
    (void)list_meetings(Arguments(Received::object()));
  } catch (const library::ReadFailure&) {
    // The first call reads again, and says what failed.
  }
}

}  // namespace minutari::mcp
