#include "mcp/catalogue.hpp"

#include <string_view>

namespace minutari::mcp {

namespace {

struct Tool {
  std::string_view name;
  std::string_view title;
  std::string_view description;
  std::string_view input;   // JSON Schema of the arguments
  std::string_view output;  // JSON Schema of the structured result
};

// Fields every listed meeting has; "started_at" is ISO 8601 in local time with its offset. Both are null
// where the stored times are impossible.
#define MEETING_FIELDS                                                                                         \
  R"("id": {"type": "string"}, "title": {"type": "string"}, "started_at": {"type": ["string", "null"]}, )"      \
  R"("duration_seconds": {"type": ["integer", "null"]}, "application": {"type": "string"}, )"                   \
  R"("status": {"type": "string"})"
#define MEETING_REQUIRED R"("id", "title", "started_at", "duration_seconds", "application", "status")"

constexpr Tool tools[] = {
    {"search_meetings", "Search meetings",
     "Searches the meeting library: titles, summaries and speaker names, and the transcripts word for word "
     "(and by meaning when semantic search is set up). Gives the matching meetings and transcript passages, "
     "newest first.",
     R"({"type": "object", "additionalProperties": false, "required": ["query"], "properties": {
       "query": {"type": "string", "minLength": 1, "maxLength": 500, "description": "Words to look for"},
       "limit": {"type": "integer", "minimum": 1, "maximum": 100, "default": 20,
                 "description": "At most this many meetings and this many passages"}}})",
     R"({"type": "object", "required": ["query", "semantic", "meetings", "passages"], "properties": {
       "query": {"type": "string"}, "semantic": {"type": "boolean"},
       "meetings": {"type": "array", "items": {"type": "object",
         "required": [)" MEETING_REQUIRED R"(, "matched_in", "matched_speakers"], "properties": {)" MEETING_FIELDS R"(,
         "matched_in": {"type": "array", "items": {"type": "string", "enum": ["title", "summary", "speakers"]}},
         "matched_speakers": {"type": "array", "items": {"type": "string"}}}}},
       "passages": {"type": "array", "items": {"type": "object",
         "required": ["meeting_id", "meeting_title", "start_ms", "end_ms", "time", "speaker", "text", "match"],
         "properties": {"meeting_id": {"type": "string"}, "meeting_title": {"type": "string"},
           "start_ms": {"type": "integer"}, "end_ms": {"type": "integer"}, "time": {"type": "string"},
           "speaker": {"type": "string"}, "text": {"type": "string"}, "snippet": {"type": "string"},
           "match": {"type": "string", "enum": ["keyword", "semantic"]}, "score": {"type": "number"}}}}}})"},
    {"list_meetings", "List meetings",
     "Lists meetings newest first, optionally only those in a folder (with its subfolders), with a tag, "
     "with a speaker, or started within a date range.",
     R"({"type": "object", "additionalProperties": false, "properties": {
       "folder": {"type": "string", "description":
                  "Folder path from the top, such as \"Sales/Archive\", or a folder name: every folder of that name"},
       "folder_id": {"type": "integer", "minimum": 1, "maximum": 9007199254740992, "description": "Folder id"},
       "tag": {"type": "string", "description": "Tag name"},
       "speaker": {"type": "string", "description": "Speaker name as it appears in transcripts"},
       "from": {"type": "string", "description": "Earliest start: a date (2026-03-01) or date and time"},
       "to": {"type": "string", "description": "Latest start: a date (the whole day counts) or date and time"},
       "limit": {"type": "integer", "minimum": 1, "maximum": 500, "default": 50}}})",
     R"({"type": "object", "required": ["meetings", "total"], "properties": {
       "total": {"type": "integer", "description": "Meetings matching before the limit"},
       "meetings": {"type": "array", "items": {"type": "object",
         "required": [)" MEETING_REQUIRED R"(], "properties": {)" MEETING_FIELDS R"(}}}}})"},
    {"get_meeting", "Get a meeting",
     "Everything known about one meeting except its transcript: title, date, duration, application, "
     "participants, tags, folder, summary and action points.",
     R"({"type": "object", "additionalProperties": false, "required": ["meeting_id"], "properties": {
       "meeting_id": {"type": "string", "minLength": 1}}})",
     R"({"type": "object", "required": [)" MEETING_REQUIRED R"(, "ended_at", "participants", "tags", "folder",
         "summary", "action_points"], "properties": {)" MEETING_FIELDS R"(,
       "ended_at": {"type": ["string", "null"]},
       "participants": {"type": "array", "items": {"type": "string"}},
       "tags": {"type": "array", "items": {"type": "string"}},
       "folder": {"type": ["string", "null"]}, "summary": {"type": ["string", "null"]},
       "action_points": {"type": "array", "items": {"type": "object",
         "required": ["id", "text", "assignee", "done"], "properties": {"id": {"type": "integer"},
           "text": {"type": "string"}, "assignee": {"type": ["string", "null"]}, "done": {"type": "boolean"}}}}}})"},
    {"get_transcript", "Get a transcript",
     "The transcript of one meeting: segments with their time, speaker and text, optionally only those within "
     "a time range. Long transcripts come in pages: pass next_cursor back as cursor for the next one.",
     R"({"type": "object", "additionalProperties": false, "required": ["meeting_id"], "properties": {
       "meeting_id": {"type": "string", "minLength": 1},
       "from_seconds": {"type": "number", "minimum": 0, "description": "Only segments ending after this"},
       "to_seconds": {"type": "number", "minimum": 0, "description": "Only segments starting before this"},
       "cursor": {"type": "string", "description": "next_cursor of the previous page"},
       "limit": {"type": "integer", "minimum": 1, "maximum": 1000, "default": 200,
                 "description": "Segments per page"}}})",
     R"({"type": "object", "required": ["meeting_id", "title", "segments", "next_cursor"], "properties": {
       "meeting_id": {"type": "string"}, "title": {"type": "string"},
       "segments": {"type": "array", "items": {"type": "object",
         "required": ["start_ms", "end_ms", "time", "speaker", "text"], "properties": {
           "start_ms": {"type": "integer"}, "end_ms": {"type": "integer"}, "time": {"type": "string"},
           "speaker": {"type": "string"}, "text": {"type": "string"}}}},
       "next_cursor": {"type": ["string", "null"]}}})"},
    {"list_action_points", "List open action points",
     "Action points not yet done, across all meetings, the newest meeting's first.",
     R"({"type": "object", "additionalProperties": false, "properties": {
       "limit": {"type": "integer", "minimum": 1, "maximum": 500, "default": 50}}})",
     R"({"type": "object", "required": ["action_points"], "properties": {
       "action_points": {"type": "array", "items": {"type": "object",
         "required": ["id", "text", "assignee", "meeting_id", "meeting_title", "meeting_started_at"], "properties": {
           "id": {"type": "integer"}, "text": {"type": "string"}, "assignee": {"type": ["string", "null"]},
           "meeting_id": {"type": "string"}, "meeting_title": {"type": "string"},
           "meeting_started_at": {"type": ["string", "null"]}}}}}})"},
};

#undef MEETING_FIELDS
#undef MEETING_REQUIRED

}  // namespace

Json tool_list(bool structured) {
  Json list = Json::array();
  for (const Tool& tool : tools) {
    Json entry{{"name", tool.name}, {"description", tool.description}, {"inputSchema", Json::parse(tool.input)}};
    if (structured) {
      entry["title"] = tool.title;
      entry["outputSchema"] = Json::parse(tool.output);
    }
    list.push_back(std::move(entry));
  }
  return Json{{"tools", std::move(list)}};
}

std::optional<Json> input_schema(std::string_view tool) {
  for (const Tool& candidate : tools) {
    if (candidate.name == tool) return Json::parse(candidate.input);
  }
  return std::nullopt;
}

}  // namespace minutari::mcp
