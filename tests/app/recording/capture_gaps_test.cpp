// The stretches without a device or without the audio that should have come, told as the notes a saved
// recording keeps, on times the test chooses.
#include "app/recording/CaptureGaps.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;
using Side = CaptureGaps::Side;

struct Change {
  Side side;
  bool lost;  // else resumed
  std::chrono::milliseconds at;  // since the start
  // A stretch of silence in place of audio that never came, `at` for this long.
  std::chrono::milliseconds missed{0};
};

void apply(CaptureGaps& gaps, CaptureGaps::Instant start, const Change& change) {
  if (change.missed > 0ms) gaps.missed(change.side, change.at, change.missed);
  else if (change.lost) gaps.lost(change.side, start + change.at);
  else gaps.resumed(change.side, start + change.at);
}

TEST(CaptureGaps, EachStretchWithoutADeviceIsOneNoteWithItsStartAndEnd) {
  const Side mic = Side::microphone;
  const Side sys = Side::systemAudio;
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::chrono::milliseconds end;
    QStringList notes;
  };
  const std::vector<Case> cases{
      {"nothing lost", {}, 38s, {}},
      {"lost until the end", {{mic, true, 16'400ms}}, 38s, {QStringLiteral("Microphone disconnected from 0:16 to the end")}},
      {"lost and back", {{sys, true, 16s}, {sys, false, 31'900ms}}, 38s,
       {QStringLiteral("System audio disconnected from 0:16 to 0:31")}},
      {"a second loss is its own note, and repeated reports change nothing",
       {{mic, true, 5s}, {mic, true, 7s}, {mic, false, 9s}, {mic, false, 12s}, {mic, true, 70s}}, 125s,
       {QStringLiteral("Microphone disconnected from 0:05 to 0:09"),
        QStringLiteral("Microphone disconnected from 1:10 to the end")}},
      {"the microphone's notes first", {{sys, true, 2s}, {mic, true, 4s}, {sys, false, 6s}}, 10s,
       {QStringLiteral("Microphone disconnected from 0:04 to the end"),
        QStringLiteral("System audio disconnected from 0:02 to 0:06")}},
      {"a device handed over in under a second, or lost in the last one, is not noted",
       {{mic, true, 3s}, {mic, false, 3'900ms}, {sys, true, 9'500ms}}, 10s, {}},
      {"back without a loss", {{mic, false, 3s}}, 10s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CaptureGaps::Instant start{};
    CaptureGaps gaps;
    // A recording before this one leaves nothing behind.
    gaps.begin(start - 1h);
    gaps.lost(mic, start - 30min);
    gaps.begin(start);
    for (const Change& change : c.changes) apply(gaps, start, change);
    EXPECT_EQ(CaptureGaps::texts(gaps.notes(start + c.end)), c.notes);
  }
}

TEST(CaptureGaps, AudioThatNeverCameIsNotedAsAPauseOrWithTheDisconnectionItBelongsTo) {
  const Side mic = Side::microphone;
  const Side sys = Side::systemAudio;
  struct Case {
    const char* name;
    std::vector<Change> changes;
    QStringList notes;
  };
  const std::vector<Case> cases{
      {"one track missed audio", {{sys, false, 26'400ms, 9s}}, {QStringLiteral("System audio paused from 0:26 to 0:35")}},
      {"pauses beside each other are one", {{sys, false, 15s, 10s}, {sys, false, 25'500ms, 10s}},
       {QStringLiteral("System audio paused from 0:15 to 0:35")}},
      {"the audio lost before a disconnection is part of it",
       {{sys, true, 37s}, {sys, false, 44s}, {sys, false, 35'200ms, 9s}},
       {QStringLiteral("System audio disconnected from 0:35 to 0:44")}},
      {"a disconnection beside a pause of the other track is each track's own",
       {{mic, true, 10s}, {mic, false, 20s}, {sys, false, 10s, 10s}},
       {QStringLiteral("Microphone disconnected from 0:10 to 0:20"), QStringLiteral("System audio paused from 0:10 to 0:20")}},
      {"a stall of both tracks is noted on each, in the same words",
       {{sys, false, 15'200ms, 20'300ms}, {mic, false, 15'200ms, 20'300ms}},
       {QStringLiteral("Microphone paused from 0:15 to 0:35"), QStringLiteral("System audio paused from 0:15 to 0:35")}},
      {"a pause of exactly a second is noted", {{mic, false, 12s, 1s}}, {QStringLiteral("Microphone paused from 0:12 to 0:13")}},
      {"pauses apart are notes apart, and one under a second is none",
       {{sys, false, 5s, 2s}, {sys, false, 30s, 3s}, {mic, false, 50s, 900ms}},
       {QStringLiteral("System audio paused from 0:05 to 0:07"), QStringLiteral("System audio paused from 0:30 to 0:33")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CaptureGaps::Instant start{};
    CaptureGaps gaps;
    gaps.begin(start);
    for (const Change& change : c.changes) apply(gaps, start, change);
    EXPECT_EQ(CaptureGaps::texts(gaps.notes(start + 60s)), c.notes);
  }
}

// What a recording cut short by a crash still tells: the stretches that have been over for a second, and a
// later account of one of them (the audio its track's clock found missing around a disconnection) as a note that
// tells that stretch again.
TEST(CaptureGaps, SettledNotesAreThoseOfStretchesOverForASecond) {
  const CaptureGaps::Instant start{};
  CaptureGaps gaps;
  gaps.begin(start);
  const auto settled = [&](std::chrono::milliseconds at) { return CaptureGaps::texts(gaps.settledNotes(start + at)); };
  gaps.missed(Side::microphone, 10s, 5s);
  gaps.lost(Side::systemAudio, start + 12s);
  EXPECT_EQ(settled(15'500ms), QStringList{});
  const QString micPause = QStringLiteral("Microphone paused from 0:10 to 0:15");
  EXPECT_EQ(settled(16s), QStringList{micPause});
  // A disconnection still open is not over.
  EXPECT_EQ(settled(40s), QStringList{micPause});
  gaps.resumed(Side::systemAudio, start + 41s);
  EXPECT_EQ(settled(42s), (QStringList{micPause, QStringLiteral("System audio disconnected from 0:12 to 0:41")}));
  const auto first = gaps.settledNotes(start + 42s).back();
  gaps.missed(Side::systemAudio, 10s, 33s);
  const auto later = gaps.settledNotes(start + 60s);
  EXPECT_EQ(CaptureGaps::texts(later), (QStringList{micPause, QStringLiteral("System audio disconnected from 0:10 to 0:43")}));
  EXPECT_TRUE(later.back().tellsAgain(first));
  EXPECT_FALSE(later.back().tellsAgain(gaps.settledNotes(start + 60s).front()));
}

}  // namespace
}  // namespace minutari::app
