#include "mcp/rendering.hpp"

#include <fmt/format.h>

#include <map>

namespace minutari::mcp {

namespace {

using Lines = std::string;

const std::string& text_of(const Json& value) {
  static const std::string none;
  return value.is_string() ? value.get_ref<const std::string&>() : none;
}

std::string title_of(const Json& value) {
  const std::string& title = text_of(value);
  return title.empty() ? std::string("Untitled meeting") : title;
}

// "2026-03-01 14:30" of an ISO 8601 local time.
std::string short_date(const Json& iso) {
  if (!iso.is_string()) return "unknown date";
  return text_of(iso).substr(0, 16).replace(10, 1, " ");
}

std::string minutes(const Json& seconds) {
  if (!seconds.is_number_integer()) return "unknown length";
  return fmt::format("{} min", (seconds.get<int64_t>() + 59) / 60);
}

std::string meeting_line(const Json& meeting) {
  std::string line = fmt::format("- {} · {} · {}", short_date(meeting["started_at"]), title_of(meeting["title"]),
                                 minutes(meeting["duration_seconds"]));
  if (!text_of(meeting["application"]).empty()) line += " · " + text_of(meeting["application"]);
  if (text_of(meeting["status"]) != "done") line += " (" + text_of(meeting["status"]) + ")";
  return line + fmt::format(" [id: {}]\n", text_of(meeting["id"]));
}

std::string joined(const Json& texts) {
  std::vector<std::string> parts;
  for (const auto& text : texts) parts.push_back(text_of(text));
  return fmt::format("{}", fmt::join(parts, ", "));
}

std::string action_line(const Json& action) {
  std::string line = fmt::format("- [{}] {}", action.value("done", false) ? "x" : " ", text_of(action["text"]));
  if (action["assignee"].is_string()) line += " (" + text_of(action["assignee"]) + ")";
  return line;
}

Lines search_meetings(const Json& result) {
  if (result["meetings"].empty() && result["passages"].empty()) {
    return fmt::format("Nothing in the library matches \"{}\".", text_of(result["query"]));
  }
  Lines out;
  if (!result["meetings"].empty()) out += fmt::format("Meetings matching \"{}\":\n", text_of(result["query"]));
  for (const auto& meeting : result["meetings"]) {
    out += meeting_line(meeting);
    out += fmt::format("  matched in: {}\n", joined(meeting["matched_in"]));
  }
  if (!result["passages"].empty()) out += "Transcript passages:\n";
  for (const auto& passage : result["passages"]) {
    const Json& shown = passage.contains("snippet") ? passage["snippet"] : passage["text"];
    out += fmt::format("- \"{}\" at {}, {}: {} [meeting id: {}]\n", title_of(passage["meeting_title"]),
                       text_of(passage["time"]), text_of(passage["speaker"]), text_of(shown),
                       text_of(passage["meeting_id"]));
  }
  return out;
}

Lines list_meetings(const Json& result) {
  const auto total = result["total"].get<int64_t>();
  if (total == 0) return "No meetings match.";
  Lines out = fmt::format("{} meeting{}, newest first{}:\n", total, total == 1 ? "" : "s",
                          std::cmp_less(result["meetings"].size(), total)
                              ? fmt::format(" (the first {})", result["meetings"].size())
                              : "");
  for (const auto& meeting : result["meetings"]) out += meeting_line(meeting);
  return out;
}

Lines get_meeting(const Json& result) {
  Lines out = fmt::format("# {}\n", title_of(result["title"]));
  out += fmt::format("Date: {} · Duration: {}", short_date(result["started_at"]),
                     minutes(result["duration_seconds"]));
  if (!text_of(result["application"]).empty()) out += " · Application: " + text_of(result["application"]);
  out += fmt::format("\nId: {} · Status: {}\n", text_of(result["id"]), text_of(result["status"]));
  if (!result["participants"].empty()) out += "Participants: " + joined(result["participants"]) + "\n";
  if (!result["tags"].empty()) out += "Tags: " + joined(result["tags"]) + "\n";
  if (result["folder"].is_string()) out += "Folder: " + text_of(result["folder"]) + "\n";
  out += "\n## Summary\n" + (result["summary"].is_string() ? text_of(result["summary"]) : "No summary yet.") + "\n";
  if (!result["action_points"].empty()) {
    out += "\n## Action points\n";
    for (const auto& action : result["action_points"]) out += action_line(action) + "\n";
  }
  return out;
}

Lines get_transcript(const Json& result) {
  if (result["segments"].empty()) return fmt::format("No transcript segments in \"{}\" for this range.", title_of(result["title"]));
  Lines out = fmt::format("Transcript of \"{}\":\n", title_of(result["title"]));
  for (const auto& segment : result["segments"]) {
    const std::string& speaker = text_of(segment["speaker"]);
    out += fmt::format("[{}] {}{}\n", text_of(segment["time"]), speaker.empty() ? "" : speaker + ": ", text_of(segment["text"]));
  }
  if (result["next_cursor"].is_string()) {
    out += fmt::format("More segments follow: call again with cursor \"{}\".\n", text_of(result["next_cursor"]));
  }
  return out;
}

Lines list_action_points(const Json& result) {
  if (result["action_points"].empty()) return "No open action points.";
  Lines out = "Open action points, newest meeting first:\n";
  for (const auto& action : result["action_points"]) {
    out += fmt::format("{} — from \"{}\", {} [meeting id: {}]\n", action_line(action), title_of(action["meeting_title"]),
                       short_date(action["meeting_started_at"]), text_of(action["meeting_id"]));
  }
  return out;
}

}  // namespace

std::string render(std::string_view tool, const Json& result) {
  using Renderer = Lines (*)(const Json&);
  static const std::map<std::string_view, Renderer> renderers{{"search_meetings", search_meetings},
                                                              {"list_meetings", list_meetings},
                                                              {"get_meeting", get_meeting},
                                                              {"get_transcript", get_transcript},
                                                              {"list_action_points", list_action_points}};
  const auto renderer = renderers.find(tool);
  return renderer == renderers.end() ? result.dump(2) : renderer->second(result);
}

}  // namespace minutari::mcp
