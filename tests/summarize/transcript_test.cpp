#include "core/summarize/transcript.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace minutari::summarize::prompt {
namespace {

using ::testing::ElementsAre;

db::SegmentRow segment(std::optional<std::string> speaker, std::string text) {
  return {.id = 0, .meeting_id = "m", .start_ms = 0, .end_ms = 0, .speaker = std::move(speaker), .text = std::move(text)};
}

std::vector<std::size_t> sizes(const std::vector<std::string>& chunks) {
  std::vector<std::size_t> result;
  for (const auto& chunk : chunks) result.push_back(chunk.size());
  return result;
}

TEST(TranscriptText, PlainNumberedAndRoster) {
  const std::vector<db::SegmentRow> segments = {
      segment("Speaker 1", "  Hello there \n"),
      segment(std::nullopt, "Who is this?"),
      segment("", "empty label"),
      segment("Speaker 1", " \t "),
      segment("Speaker 10", "Me."),
  };
  EXPECT_EQ(format_transcript(segments),
            "Speaker 1: Hello there\n?: Who is this?\n: empty label\nSpeaker 1: \nSpeaker 10: Me.\n");
  EXPECT_EQ(format_transcript_numbered(segments),
            "[1] Speaker 1: Hello there\n[2] ?: Who is this?\n[3] : empty label\n[4] Speaker 1: \n[5] Speaker 10: Me.\n");
  EXPECT_EQ(format_transcript({}), "");

  const std::vector<std::string> labels = {"Speaker 10", "Speaker 1", "Speaker 2", "?"};
  EXPECT_EQ(format_speaker_roster(segments, labels),
            "Speaker 10 (1 turns), Speaker 1 (2 turns), Speaker 2 (0 turns), ? (0 turns)");
  EXPECT_EQ(format_speaker_roster(segments, {}), "");
}

TEST(ChunkTranscript, KeepsWholeLinesWithinTheBudget) {
  const struct {
    std::string text;
    std::size_t budget;
    std::vector<std::string> expected;
  } cases[] = {
      {"", 10, {""}},
      {"short\ntext", 10, {"short\ntext"}},
      {"aaaa\nbbbb\ncccc", 9, {"aaaa\nbbbb", "cccc"}},
      // An empty line inside a chunk stays, one at a chunk's start adds nothing.
      {"aa\n\nbb\n\ncc", 6, {"aa\n\nbb", "cc"}},
      // A final empty line adds a trailing line feed when it fits.
      {"aaaa\nbbbb\ncc\n", 9, {"aaaa\nbbbb", "cc\n"}},
      // A long line goes out in pieces of its own, between the chunks around it.
      {"ab\ncdefghij\nk", 4, {"ab", "cdef", "ghij", "k"}},
      // Carriage returns stay part of their line.
      {"aa\r\nbb\r\ncc", 4, {"aa\r", "bb\r", "cc"}},
      {std::string(12, '\n'), 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    auto chunks = chunk_transcript(c.text, c.budget);
    ASSERT_TRUE(chunks);
    EXPECT_EQ(*chunks, c.expected);
  }
}

TEST(ChunkTranscript, CutsLongLinesAtCharacterBoundaries) {
  auto plain = chunk_transcript(std::string(20'000, 'x'), 8000);
  ASSERT_TRUE(plain);
  EXPECT_THAT(sizes(*plain), ElementsAre(8000u, 8000u, 4000u));

  // Two-byte letters with an odd budget: each piece stops before the letter that would not fit.
  std::string cyrillic;
  for (int i = 0; i < 10; ++i) cyrillic += "я";
  auto cut = chunk_transcript(cyrillic, 5);
  ASSERT_TRUE(cut);
  EXPECT_THAT(sizes(*cut), ElementsAre(4u, 4u, 4u, 4u, 4u));
  for (const auto& piece : *cut) EXPECT_EQ(piece, "яя");

  // A character longer than the budget is a piece by itself.
  auto wide = chunk_transcript("😀😀a", 3);
  ASSERT_TRUE(wide);
  EXPECT_THAT(*wide, ElementsAre("😀", "😀", "a"));

  auto refused = chunk_transcript("text", 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "chunk size must be positive");
}

TEST(CapTranscript, KeepsWholeHeadAndTailLines) {
  const std::string text = "line one\nline two\nline three\nline four\nline five\n";
  const struct {
    std::string text;
    std::size_t head;
    std::size_t tail;
    std::string expected;
  } cases[] = {
      {text, 30, 30, text},
      {text, 100, 0, text},
      // Head to the last line feed within 20 bytes, tail from the first line feed within the last 15.
      {text, 20, 15, "line one\nline two\n[\u2026]\nline five\n"},
      // No line feed within the head: the head bytes alone.
      {"abcdefghijklmnop\nq\nr\n", 5, 3, "abcde"},
      // The tail's line feed is the text's last byte: nothing is left for the tail.
      {"a\nbbbbbbbbbbbbbbbbbbbb\n", 3, 1, "a\nb"},
      // A head cut back to a character boundary.
      {"яяяя\nbbbbbbbbbbbb\n", 3, 2, "я"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " " + std::to_string(c.head) + "/" + std::to_string(c.tail));
    EXPECT_EQ(cap_transcript_for_speaker_id(c.text, c.head, c.tail), c.expected);
  }
}

}  // namespace
}  // namespace minutari::summarize::prompt
