#include "core/transfer/manifest.hpp"

#include "tests/support/store_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace minutari::transfer {
namespace {

using test::error_text;
using test::ok;

MeetingEntry full_entry() {
  MeetingEntry entry;
  entry.meeting = {.id = "m1",
                   .started_at = 1'700'000'000,
                   .ended_at = -5,
                   .app_bundle_id = std::nullopt,
                   .app_name = "Zoom",
                   .title = "Q\"1\" \\ /é\x01\t",
                   .mic_path = "/a/m1.mic.opus",
                   .sys_path = "/a/m1.sys.opus",
                   .status = "done",
                   .folder_id = 7};
  entry.segments = {{.id = 3, .meeting_id = "m1", .start_ms = 0, .end_ms = 900, .speaker = "Speaker 1", .text = "hi"}};
  entry.action_points = {{.id = 4, .meeting_id = "m1", .text = "ship", .done = true, .reminder_id = "r"}};
  entry.bookmarks = {{.id = 5, .meeting_id = "m1", .segment_id = 3, .start_ms = 10, .quote = "hi", .created_at = 99}};
  entry.tags = {"a", "b"};
  entry.speaker_colors = {{"Speaker 1", "#3B82F6"}};
  entry.folder_path = {"Clients"};
  entry.has_video = true;
  return entry;
}

TEST(ManifestText, IsTheDocumentedLayoutByteForByte) {
  const std::string expected = R"({
  "version": 1,
  "meetings": [
    {
      "meeting": {
        "id": "m1",
        "started_at": 1700000000,
        "ended_at": -5,
        "app_bundle_id": null,
        "app_name": "Zoom",
        "title": "Q\"1\" \\ /é\u0001\t",
        "mic_path": "/a/m1.mic.opus",
        "sys_path": "/a/m1.sys.opus",
        "status": "done",
        "summary": null,
        "summary_source": null,
        "error": null,
        "folder_id": 7,
        "window_path": null,
        "window_title": null
      },
      "segments": [
        {
          "id": 3,
          "meeting_id": "m1",
          "start_ms": 0,
          "end_ms": 900,
          "speaker": "Speaker 1",
          "text": "hi"
        }
      ],
      "action_points": [
        {
          "id": 4,
          "meeting_id": "m1",
          "text": "ship",
          "assignee": null,
          "done": true,
          "reminder_id": "r"
        }
      ],
      "bookmarks": [
        {
          "id": 5,
          "meeting_id": "m1",
          "segment_id": 3,
          "start_ms": 10,
          "char_start": null,
          "char_end": null,
          "speaker": null,
          "quote": "hi",
          "note": null,
          "folder_id": null,
          "created_at": 99,
          "meeting_title": null
        }
      ],
      "tags": [
        "a",
        "b"
      ],
      "speaker_colors": [
        {
          "name": "Speaker 1",
          "color_hex": "#3B82F6"
        }
      ],
      "participants": [],
      "folder_path": [
        "Clients"
      ],
      "has_clean_mic": false,
      "has_video": true
    }
  ]
})";
  const Bundle bundle{.version = 1, .meetings = {full_entry()}};
  const std::string text = ok(write_manifest(bundle));
  EXPECT_EQ(text, expected);
  EXPECT_EQ(ok(read_manifest(text)), bundle);
}

TEST(ManifestText, InvalidUtf8IsWrittenAsReplacementCharacters) {
  MeetingEntry entry = full_entry();
  entry.meeting.title = "a\xff" "b";
  const std::string text = ok(write_manifest(Bundle{.meetings = {entry}}));
  EXPECT_NE(text.find("\"title\": \"a\xEF\xBF\xBD" "b\""), std::string::npos);
}

// A valid MeetingEntry as JSON text, with one member's value replaced (or, for a key of its own, added).
std::string entry_with(const std::string& key = "", const std::string& value = "") {
  std::vector<std::pair<std::string, std::string>> members = {
      {"meeting", R"({"id":"m","started_at":1,"mic_path":"a","sys_path":"b","status":"done"})"},
      {"segments", "[]"}, {"action_points", "[]"}, {"bookmarks", "[]"}, {"tags", "[]"}, {"speaker_colors", "[]"},
      {"participants", "[]"}, {"folder_path", "[]"}, {"has_clean_mic", "false"}, {"has_video", "false"}};
  const auto found = std::ranges::find(members, key, &std::pair<std::string, std::string>::first);
  if (found != members.end()) found->second = value;
  else if (!key.empty()) members.emplace_back(key, value);
  std::string text = "{";
  for (const auto& [name, member] : members) text += (text.size() > 1 ? ",\"" : "\"") + name + "\":" + member;
  return text + "}";
}
std::string manifest_with(const std::string& entry) { return R"({"version":1,"meetings":[)" + entry + "]}"; }

TEST(ManifestReading, AcceptsEveryShapeTheFormatAllows) {
  // Keys in any order, unknown keys of any value skipped, missing nullable keys read as null, whitespace.
  const Bundle read = ok(read_manifest(
      " \r\n\t{\"comment\": {\"x\": [1, {\"y\": null}, \"\\u00e9\\ud83d\\ude00\"]},\"meetings\":[" +
      entry_with("speaker_colors", R"([["S 1","#fff"]])").replace(0, 1, "{\"extra\":true,") +
      R"(], "version": 0, "comment": 2.5e3 } )"));
  ASSERT_EQ(read.meetings.size(), 1u);
  EXPECT_EQ(read.version, 0u);
  const auto& meeting = read.meetings[0].meeting;
  EXPECT_EQ(meeting.id, "m");
  EXPECT_EQ(meeting.title, std::nullopt);
  EXPECT_EQ(meeting.folder_id, std::nullopt);

  // The array form of every record.
  const Bundle arrays = ok(read_manifest(
      R"([4294967295, [[["m",-1,null,null,null,"T","a","b","s",null,null,null,-3,null,null],)"
      R"([[1,"m",0,5,null,"t"]],[[2,"m","x",null,false,null]],[[3,"m",9,0,null,null,null,"q",null,null,0,null]],)"
      R"(["t"],[["S","#0"]],["p"],["F","G"],true,false]]])"));
  ASSERT_EQ(arrays.meetings.size(), 1u);
  EXPECT_EQ(arrays.version, 4294967295u);
  EXPECT_EQ(arrays.meetings[0].meeting.title, "T");
  EXPECT_EQ(arrays.meetings[0].meeting.folder_id, -3);
  EXPECT_EQ(arrays.meetings[0].bookmarks.at(0).segment_id, 9);
  EXPECT_EQ(arrays.meetings[0].folder_path, (std::vector<std::string>{"F", "G"}));
  EXPECT_TRUE(arrays.meetings[0].has_clean_mic);

  EXPECT_TRUE(ok(read_manifest(R"({"version":1,"meetings":[]})")).meetings.empty());
}

TEST(ManifestReading, RefusesWithTheProblemAndItsPlace) {
  struct Case {
    std::string manifest;
    std::string message;
  };
  const Case cases[] = {
      {R"({"meetings":[]})", "missing field `version` at line 1 column 15"},
      {"{\n  \"version\": 1,\n  \"version\": 1,\n  \"meetings\": []\n}",
       "duplicate field `version` at line 3 column 11"},
      {manifest_with(entry_with("speaker_colors", R"([["only"]])")),
       "invalid length 1, expected struct SpeakerColorRow with 2 elements at line 1 column 192"},
      {R"([1,[],3])", "trailing characters at line 1 column 7"},
      {R"({"version":1,"meetings":[]} x)", "trailing characters at line 1 column 29"},
      {R"({"version":1.0,"meetings":[]})", "invalid type: floating point `1.0`, expected u32 at line 1 column 14"},
      {R"({"version":-1,"meetings":[]})", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
      {R"({"version":4294967296,"meetings":[]})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
      {R"({"version":"1","meetings":[]})", "invalid type: string \"1\", expected u32 at line 1 column 14"},
      {R"({"version":1,"meetings":{}})", "invalid type: map, expected a sequence at line 1 column 26"},
      {R"({"version":1,"meetings":[7]})",
       "invalid type: integer `7`, expected struct MeetingEntry at line 1 column 26"},
      {R"({"version":1,"meetings":[]})" "\n}", "trailing characters at line 2 column 1"},
      {R"({"version":1,"meetings":[],})", "trailing comma at line 1 column 28"},
      {R"({"version":1 "meetings":[]})", "expected `,` or `}` at line 1 column 14"},
      {R"({"version":1,"meetings":[)", "EOF while parsing a value at line 1 column 25"},
      {R"({"version":tru,"meetings":[]})", "expected ident at line 1 column 14"},
      {"{\"version\":1,\"x\":\"a\x01\",\"meetings\":[]}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 20"},
      {"{\"version\":1,\"x\":\"\xff\",\"meetings\":[]}", "invalid unicode code point at line 1 column 19"},
      {R"({"version":1,"x":[1,],"meetings":[]})", "trailing comma at line 1 column 21"},
      {R"({"version":1,"x":"\q","meetings":[]})", "invalid escape at line 1 column 20"},
      {R"({"version":1,"x":"\ud800","meetings":[]})", "lone leading surrogate in hex escape at line 1 column 24"},
      {R"({"version":1,"x":01,"meetings":[]})", "invalid number at line 1 column 19"},
      {R"(42)", "invalid type: integer `42`, expected struct Bundle at line 1 column 2"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& [manifest, message] : cases) {
    EXPECT_EQ(error_text(read_manifest(manifest)), message) << manifest;
  }
}

TEST(ManifestReading, RefusesFieldValuesOfTheWrongKind) {
  const auto meeting = [](const std::string& started_at, const std::string& more = "") {
    return R"({"id":"m","started_at":)" + started_at + R"(,"mic_path":"a","sys_path":"b","status":"d")" + more + "}";
  };
  struct Case {
    std::string key;
    std::string value;
    std::string message_start;
  };
  const Case cases[] = {
      {"segments", R"([{"id":1,"meeting_id":"m","start_ms":0,"end_ms":1}])", "missing field `text`"},
      {"action_points", R"([{"id":1,"meeting_id":"m","text":"x","done":1}])",
       "invalid type: integer `1`, expected a boolean"},
      {"tags", "[null]", "invalid type: null, expected a string"},
      {"participants", "[3]", "invalid type: integer `3`, expected a string"},
      {"folder_path", R"("Clients")", "invalid type: string \"Clients\", expected a sequence"},
      {"has_video", "null", "invalid type: null, expected a boolean"},
      {"meeting", meeting("1.7e9"), "invalid type: floating point `1.7e9`, expected i64"},
      {"meeting", meeting("-9223372036854775809"), "invalid type: floating point `-9223372036854775809`, expected i64"},
      {"meeting", meeting("9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64"},
      {"meeting", meeting("18446744073709551616"), "invalid type: floating point `18446744073709551616`, expected i64"},
      {"meeting", meeting("1", R"(,"title":5)"), "invalid type: integer `5`, expected a string"},
      {"meeting", meeting("1", R"(,"folder_id":true)"), "invalid type: boolean `true`, expected i64"},
  };
  for (const auto& [key, value, message_start] : cases) {
    const std::string text = error_text(read_manifest(manifest_with(entry_with(key, value))));
    EXPECT_EQ(text.substr(0, message_start.size()), message_start) << value << "\n" << text;
    EXPECT_NE(text.find(" at line 1 column "), std::string::npos) << text;
  }
  // Accepted at the edges of the range: negative times and identifiers are not limited further.
  EXPECT_TRUE(read_manifest(manifest_with(entry_with("meeting", meeting("-9223372036854775808")))));
}

TEST(ManifestReading, SkipsDeeplyNestedUnknownValuesWithoutRecursion) {
  const std::size_t depth = 1'000'000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_TRUE(read_manifest(R"({"version":1,"x":)" + nested + R"(,"meetings":[]})"));
  EXPECT_EQ(error_text(read_manifest(R"({"version":1,"x":)" + std::string(depth, '['))),
            "EOF while parsing a value at line 1 column " + std::to_string(17 + depth));
}

}  // namespace
}  // namespace minutari::transfer
