#include "core/summarize/reply.hpp"

#include "core/log.hpp"
#include "tests/support/text_fixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace minutari::summarize::prompt {
namespace {

using test::repeated;
using ::testing::HasSubstr;

ActionPoint point(std::string text, std::optional<std::string> assignee = std::nullopt) {
  return {.text = std::move(text), .assignee = std::move(assignee)};
}

SummaryResult summary(std::string title, std::string text, std::vector<ActionPoint> points = {}) {
  return {.title = std::move(title), .summary = std::move(text), .action_points = std::move(points), .source = {}};
}

TEST(ParseResponse, ReadsJsonWhereItCanAndLinesWhereItCannot) {
  const struct {
    std::string name;
    std::string reply;
    SummaryResult expected;
  } cases[] = {
      {"code fence", "```json\n{\"title\": \"Plan\", \"summary\": \" S \", \"action_points\": [{\"text\": \"Do\", \"assignee\": \"Ann\"}]}\n```",
       summary("Plan", "S", {point("Do", "Ann")})},
      {"prose around the object", "Here it is: {\"title\": \"T\", \"summary\": \"S\"} Hope that helps.", summary("T", "S")},
      {"a brace in the prose before the object", "We {think}.\n{\"title\": \"T\"}\nTitle: From lines", summary("From lines", "")},
      {"array form", R"(["T", "S", [{"text": "A"}, ["B", "Bob"]]])", summary("T", "S", {point("A"), point("B", "Bob")})},
      {"array of the wrong length", R"(["T", "S"])", summary("", "")},
      {"wrong type falls back to lines", "{\n\"title\": 5,\n\"summary\": \"x\"\n}", summary("5", "x")},
      {"null is absent", R"({"title": null, "summary": "x", "action_points": null})", summary("", "x")},
      {"repeated key falls back to lines", "{\n\"title\": \"A\",\n\"title\": \"B\",\n\"summary\": \"x\"\n}", summary("A", "x")},
      {"repeated key in an action point", "{\"title\": \"T\", \"action_points\": [{\"text\": \"a\", \"text\": \"b\"}]}", summary("", "")},
      {"unknown keys, even repeated", R"({"title": "T", "extra": 1, "extra": 2, "summary": "S"})", summary("T", "S")},
      {"action point texts and assignees",
       R"({"action_points": [{"text": "  ", "assignee": "Ann"}, {"text": "Send notes", "assignee": "NULL"},
           {"text": "Call", "assignee": 3}, {"text": " Book ", "assignee": " Unassigned "}, {"assignee": "Bob"},
           {"text": "Plan", "assignee": " Bob "}, {"text": "Ship", "assignee": {"name": "Eve"}}]})",
       summary("", "", {point("Send notes"), point("Call"), point("Book"), point("Plan", "Bob"), point("Ship")})},
      {"action lines",
       "- [Bob] Send the deck\n- [ ] Review budget\n* [none]: call vendor\n- [Bob]\n1. Send the deck\n"
       "\u2022 Book room\n[ ] Check numbers\n*bold claim*\n- [Unassigned] Pay\n  -   plain  \n-\n",
       summary("", "", {point("Send the deck", "Bob"), point("Review budget"), point("call vendor"), point("", "Bob"),
                        point("Book room"), point("Check numbers"), point("Pay"), point("plain")})},
      {"quoted title line", "Title: \"Quarterly review\"\r\nSummary: The numbers.", summary("Quarterly review", "The numbers.")},
      {"title key in any case", "TITLE: Budget review.\n\"Summary\": \"Line one\\nline two\",", summary("Budget review", "Line one\nline two")},
      {"a title line that comes out empty lets a later one set it", "title: \"\"\ntitle: Second\nsummary: a\nsummary: b",
       summary("Second", "a")},
      {"empty reply", "", summary("", "")},
      {"raw line breaks inside the summary string",
       "{\n  \"title\": \"Launch plan\",\n  \"summary\": \"## Обзор\nPlan the launch.\n- Date agreed\n- Budget open\",\n"
       "  \"action_points\": [\n    {\"text\": \"Book venue\", \"assignee\": \"Ann\"}\n  ]\n}",
       summary("Launch plan", "## Обзор", {point("Date agreed"), point("Budget open\",")})},
      // Where the format is silent, the reading that keeps the rest of the reply.
      {"lone surrogate escapes", R"({"title": "A\ud800B\udc00", "summary": "ok \ud83d\ude00"})", summary("A\uFFFDB\uFFFD", "ok 😀")},
      {"null inside the action points", R"({"action_points": [null, {"text": "a"}, null]})", summary("", "", {point("a")})},
      {"a number out of range where any value goes", R"({"title": "T", "action_points": [{"text": "a", "assignee": 1e999}]})",
       summary("T", "", {point("a")})},
      // Hostile replies.
      {"invalid UTF-8", "{\"title\": \"Bad \xff title\", \"summary\": \"ok\xc3\"}", summary("Bad \uFFFD title", "ok\uFFFD")},
      {"invalid UTF-8 on the lines", "Title: caf\xe9\n- do \xff", summary("caf\uFFFD", "", {point("do \uFFFD")})},
      {"deep nesting", repeated("[", 100'000), summary("", "")},
      {"deep nesting inside the object", "{\"title\": \"T\", \"summary\": " + repeated("[", 500) + "}", summary("", "")},
      {"a title with path separators and control characters",
       R"({"title": "\"../../etc/passwd\nrm -rf\t/x\u0007\u2028y\"", "summary": "s"})", summary("../../etc/passwd rm -rf /x  y", "s")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_response(c.reply), c.expected);
  }
}

TEST(ParseResponse, KeepsAtMostTheCappedNumberOfActionPointsAndWarns) {
  log::init_logging();
  std::string json = R"({"action_points": [)";
  std::string lines;
  for (std::size_t i = 0; i < max_action_points + 100; ++i) {
    json += (i == 0 ? "" : ",") + std::string(R"({"text": "task )") + std::to_string(i) + "\"}";
    lines += "- task " + std::to_string(i) + "\n";
  }
  json += "]}";
  for (const auto& reply : {json, lines}) {
    ::testing::internal::CaptureStdout();
    const auto read = parse_response(reply);
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(read.action_points.size(), max_action_points);
    EXPECT_EQ(read.action_points.back().text, "task " + std::to_string(max_action_points - 1));
    EXPECT_THAT(log, HasSubstr("reply holds 600 action points; keeping the first 500"));
  }
}

TEST(TryParseJson, WantsExactlyOneValueApartFromJsonWhiteSpace) {
  EXPECT_TRUE(try_parse_json(" \t\r\n{\"title\": \"T\"}\n "));
  EXPECT_FALSE(try_parse_json("{\"title\": \"T\"} and more"));
  EXPECT_FALSE(try_parse_json("{\"title\": \"T\"}{}"));
  EXPECT_FALSE(try_parse_json("\"just a string\""));
  EXPECT_FALSE(try_parse_json("null"));
  EXPECT_FALSE(try_parse_json(R"({"action_points": ["text"]})"));
  // U+00A0 is white space to Unicode but not to JSON.
  EXPECT_FALSE(try_parse_json("\u00A0{\"title\": \"T\"}"));
}

TEST(ParseSpeakerResponse, ReadsSuggestionsOrNothing) {
  using S = ParsedSpeakerSuggestion;
  const struct {
    std::string name;
    std::string reply;
    std::vector<S> expected;
  } cases[] = {
      {"trimmed, with analysis ignored",
       R"({"analysis": "…", "speakers": [{"label": " Speaker 3 ", "name": " Norman ", "confidence": 0.8, "evidence": " Thanks, Norman. "}]})",
       {{"Speaker 3", "Norman", 0.8, "Thanks, Norman."}}},
      {"confidence clamped, defaulted, integer",
       R"({"speakers": [{"label": "A", "name": "Ann", "confidence": 1.7}, {"label": "B", "name": "Bo", "confidence": -2},
           {"label": "C", "name": "Cy"}, {"label": "D", "name": "Di", "confidence": 1}, {"label": "E", "name": "Ed", "confidence": 1e999}]})",
       {{"A", "Ann", 1.0, ""}, {"B", "Bo", 0.0, ""}, {"C", "Cy", 0.0, ""}, {"D", "Di", 1.0, ""}, {"E", "Ed", 1.0, ""}}},
      {"incomplete elements dropped, nulls skipped",
       R"({"speakers": [{"name": "Ann"}, {"label": "B", "name": "  "}, null, {"label": "C", "name": "Cy", "evidence": null}]})",
       {{"C", "Cy", 0.0, ""}}},
      {"confidence as a string makes the reply unreadable",
       R"({"speakers": [{"label": "A", "name": "Ann", "confidence": "0.9"}]})", {}},
      {"repeated speakers key", R"({"speakers": [], "speakers": [{"label": "A", "name": "Ann"}]})", {}},
      {"in a code fence", "```json\n{\"speakers\": [[\"A\", \"Ann\", 0.5, \"hi\"]]}\n```", {{"A", "Ann", 0.5, "hi"}}},
      {"no speakers key", R"({"analysis": "none"})", {}},
      {"plain text", "Speaker 1 is Ann.", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_speaker_response(c.reply), c.expected);
  }
  EXPECT_TRUE(try_parse_speakers("{}"));
  EXPECT_FALSE(try_parse_speakers("Speaker 1 is Ann."));
}

TEST(ParseCategorizeResponse, ReadsTagsAndAFolderOrNothing) {
  const struct {
    std::string name;
    std::string reply;
    ParsedCategories expected;
  } cases[] = {
      {"blank tags and a None folder", R"({"tags": ["  ", "Planning"], "folder": "None"})", {{"Planning"}, std::nullopt}},
      {"folder of another type", R"({"tags": [], "folder": ["A"]})", {{}, std::nullopt}},
      {"folder null in words", R"({"folder": " NULL "})", {{}, std::nullopt}},
      {"trimmed, duplicates kept", R"({"tags": [" a ", "a", null], "folder": " Work "})", {{"a", "a"}, "Work"}},
      {"a tag of another type", R"({"tags": ["a", 5], "folder": "Work"})", {{}, std::nullopt}},
      {"array form in prose", R"(Sure: [["x"], "F"].)", {{}, std::nullopt}},
      {"object in prose", "Sure: {\"tags\": [\"x\"], \"folder\": \"F\"}. Done.", {{"x"}, "F"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_categorize_response(c.reply), c.expected);
  }
  EXPECT_EQ(try_parse_categories(R"([["x"], "F"])"), (ParsedCategories{{"x"}, "F"}));
}

TEST(SanitizeTitle, GivesOneCleanLineOfAtMost80Characters) {
  const struct {
    std::string title;
    std::string expected;
  } cases[] = {
      {"  \"'«Q4 launch planning»'\"  ", "Q4 launch planning"},
      {"Budget review.;:,", "Budget review"},
      {"\" Spaced \".", "Spaced \""},
      {"Line one\nline two\r\n", "Line one line two"},
      {"a\tb\x01" "c\x7f" "d\u0085e", "a b c d e"},
      {"Reports/2024\\Q1", "Reports/2024\\Q1"},
      {"", ""},
      {repeated("ж", 80), repeated("ж", 80)},
      {repeated("ж", 100), repeated("ж", 80) + "\u2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(sanitize_title(c.title), c.expected);
  }
}

TEST(UnescapeJsonScalar, DecodesAStringLiteralOrStripsStrayQuotes) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"\"Quarterly review\",", "Quarterly review"},
      {" \"a\\nb \\\"c\\\"\" ,, ", "a\nb \"c\""},
      {"\"unterminated,", "unterminated"},
      {"plain words", "plain words"},
      {"42,", "42"},
      // A literal that holds a comma keeps it.
      {"\",\"", ","},
      {",\"\",", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(unescape_json_scalar(c.text), c.expected);
  }
}

}  // namespace
}  // namespace minutari::summarize::prompt
