// The track's clock on arrivals the test times: fragments of 20 ms, each captured in the 20 ms before its
// time on the meeting's clock, reaching the recorder at pace, late, in a burst after a stall, or never. Each
// fragment must land in the track where the meeting's clock puts it, and silence only where audio is missing.
#include "core/capture/track_clock.hpp"

#include "tests/support/stall_deliveries.hpp"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include <algorithm>
#include <deque>
#include <optional>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace minutari::capture {

void PrintTo(const TrackClock::Step& step, std::ostream* out) {
  *out << static_cast<int>(step.kind) << ":" << step.frames << " frames";
}

namespace {

constexpr uint32_t rate = 48000;
constexpr uint64_t fragmentFrames = rate / 50;
constexpr double fragmentSeconds = 0.02;

// Fragment `index` reaching the recorder `at` seconds after the meeting began, with the `behind` fragments
// after it that the server says it holds.
struct Arrival {
  int index;
  double at;
  int behind = 0;
};

// Fragments [first, last) at pace, `delay` after their capture ended.
void paced(std::vector<Arrival>& arrivals, int first, int last, double delay = 0.01) {
  for (int index = first; index < last; ++index) arrivals.push_back({index, (index + 1) * fragmentSeconds + delay});
}

// Fragments [first, last) at the pace of a device whose clock is `drift` slow against the machine's (fast
// when below 0): each second of its audio takes 1 + drift seconds to come.
void drifting(std::vector<Arrival>& arrivals, int first, int last, double drift, double delay = 0.01) {
  for (int index = first; index < last; ++index)
    arrivals.push_back({index, (index + 1) * fragmentSeconds * (1.0 + drift) + delay});
}

// Fragments [first, last) read one right after another from `at` on, as a backlog is.
void burst(std::vector<Arrival>& arrivals, int first, int last, double at) {
  for (int index = first; index < last; ++index) arrivals.push_back({index, at + (index - first) * 1e-6});
}

// Fragments [first, last) handed over at `pace` times real time from `at` on.
void atPace(std::vector<Arrival>& arrivals, int first, int last, double at, double pace) {
  for (int index = first; index < last; ++index) arrivals.push_back({index, at + (index - first) * fragmentSeconds / pace});
}

// The server tells with each fragment what it holds behind it: all that was captured by then and has not come,
// as it lost nothing.
void toldByAServerThatLostNothing(std::vector<Arrival>& arrivals) {
  for (Arrival& arrival : arrivals) {
    const int captured = static_cast<int>((arrival.at - 0.01) / fragmentSeconds);
    arrival.behind = std::max(0, captured - arrival.index - 1);
  }
}

// Fragments [first, last) as a source hands them over 2 s at a time: each arrives with the last of its 2 s.
void inBursts(std::vector<Arrival>& arrivals, int first, int last) {
  for (int index = first; index < last; ++index) arrivals.push_back({index, (index / 100 + 1) * 2.0 + 0.01 + index * 1e-6});
}

struct Track {
  // Where each fragment landed, in frames from the track's start.
  std::map<int, uint64_t> landed;
  // Where each silence began and how long it is, in frames.
  std::vector<std::pair<uint64_t, uint64_t>> silences;
  uint64_t frames = 0;
  // The longest a fragment waited between its arrival and its writing, in seconds.
  double longestHeld = 0.0;
  // Frames of silence before the first audio.
  uint64_t leadIn = 0;
};

TrackClock::Instant instant(double seconds) {
  return std::chrono::duration_cast<TrackClock::Instant>(std::chrono::duration<double>(seconds)) + std::chrono::hours(5);
}

// The track the clock makes of the arrivals; with `origin`, its time zero is that many seconds into the meeting,
// for a stream that may have been opened before it when `openedAhead`.
Track record(const std::vector<Arrival>& arrivals, std::optional<double> origin = std::nullopt, bool openedAhead = false) {
  Track track;
  std::map<int, double> arrivedAt;
  // The fragments that arrived and are not written yet, in arrival order, as the recorders hold them.
  std::deque<int> held;
  double now = 0.0;
  const auto write = [&](const TrackClock::Steps& steps) {
    for (const TrackClock::Step& step : steps) {
      if (step.kind == TrackClock::Step::Kind::before_start) {
        ASSERT_EQ(step.frames % fragmentFrames, 0U);
        for (uint64_t left = 0; left < step.frames; left += fragmentFrames) {
          ASSERT_FALSE(held.empty());
          held.pop_front();
        }
        continue;
      }
      if (step.kind != TrackClock::Step::Kind::audio) {
        if (step.kind == TrackClock::Step::Kind::missed) track.silences.emplace_back(track.frames, step.frames);
        else track.leadIn += step.frames;
        track.frames += step.frames;
        continue;
      }
      ASSERT_EQ(step.frames % fragmentFrames, 0U);
      for (uint64_t written = 0; written < step.frames; written += fragmentFrames) {
        ASSERT_FALSE(held.empty());
        const int index = held.front();
        held.pop_front();
        track.landed[index] = track.frames;
        track.longestHeld = std::max(track.longestHeld, now - arrivedAt[index]);
        track.frames += fragmentFrames;
      }
    }
  };
  TrackClock clock(rate);
  clock.begin(origin ? std::optional(instant(*origin)) : std::nullopt, openedAhead);
  for (const Arrival& arrival : arrivals) {
    now = arrival.at;
    arrivedAt[arrival.index] = arrival.at;
    held.push_back(arrival.index);
    write(clock.arrived(fragmentFrames, instant(arrival.at), static_cast<uint64_t>(arrival.behind) * fragmentFrames));
  }
  write(clock.finish());
  EXPECT_TRUE(held.empty());
  return track;
}

double seconds(uint64_t frames) { return static_cast<double>(frames) / rate; }

TEST(TrackClock, EveryFragmentLandsAtItsTimeAndSilenceFillsOnlyWhatNeverCame) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    // The track's length in seconds.
    double length;
    // The stretches of silence expected, in seconds from the start: where and how long.
    std::vector<std::pair<double, double>> silences;
  };
  std::vector<Case> cases;
  {
    Case c{"at pace, with delivery running up to 0.6 s late now and then", {}, 30.0, {}};
    paced(c.arrivals, 0, 500);
    paced(c.arrivals, 500, 530, 0.6);
    paced(c.arrivals, 530, 1500);
    cases.push_back(c);
  }
  {
    Case c{"a 20 s stall whose audio the server kept and delivers at once", {}, 40.0, {}};
    paced(c.arrivals, 0, 250);
    burst(c.arrivals, 250, 1250, 25.0);
    paced(c.arrivals, 1250, 2000);
    cases.push_back(c);
  }
  {
    Case c{"a 20 s stall of which the server kept the first 10 s", {}, 40.0, {{15.0, 10.0}}};
    paced(c.arrivals, 0, 250);
    burst(c.arrivals, 250, 750, 25.0);
    paced(c.arrivals, 1250, 2000);
    cases.push_back(c);
  }
  {
    Case c{"a 20 s stall of which the server kept nothing", {}, 40.0, {{5.0, 20.0}}};
    paced(c.arrivals, 0, 250);
    paced(c.arrivals, 1250, 2000);
    cases.push_back(c);
  }
  {
    // As PulseAudio may after a stall of the server: a trickle for a long while, then all it held at once.
    // The trickle is written as it comes: nothing waits for the end of it.
    Case c{"a 5 s stall whose delivery falls further behind for 20 s before all of it comes", {}, 40.0, {}};
    paced(c.arrivals, 0, 250);
    for (int index = 250; index < 950; ++index) c.arrivals.push_back({index, 10.0 + (index - 250) * fragmentSeconds / 0.7});
    burst(c.arrivals, 950, 1500, 30.01);
    paced(c.arrivals, 1500, 2000);
    cases.push_back(c);
  }
  {
    // As PulseAudio may after the server itself stalled: what it kept comes faster than real time, then at
    // real time for a while, then in a trickle, and only then the rest at once. It says all along that it
    // holds the rest: the level stretch in the middle is no sign that the backlog is out.
    Case c{"a 20 s stall of the server, its backlog held back for 30 s", {}, 90.0, {}};
    paced(c.arrivals, 0, 250);
    atPace(c.arrivals, 250, 1250, 25.0, 2.0);
    atPace(c.arrivals, 1250, 1550, 35.0, 1.0);
    atPace(c.arrivals, 1550, 1950, 41.0, 0.4);
    burst(c.arrivals, 1950, 3050, 61.01);
    paced(c.arrivals, 3050, 4500);
    toldByAServerThatLostNothing(c.arrivals);
    cases.push_back(c);
  }
  {
    Case c{"two stalls, each with its backlog cut short", {}, 60.0, {{12.0, 3.0}, {37.0, 5.0}}};
    paced(c.arrivals, 0, 500);
    burst(c.arrivals, 500, 600, 15.0);
    paced(c.arrivals, 750, 1500);
    burst(c.arrivals, 1500, 1850, 42.0);
    paced(c.arrivals, 2100, 3000);
    cases.push_back(c);
  }
  // A server whose queue overflowed while it delivered the backlog drops what did not fit, however little:
  // the backlog of a 20 s stall ends that many 20 ms fragments short.
  for (const auto& [name, short_by] : {std::pair{"a 20 s stall whose backlog came a second short", 49},
                                       std::pair{"a 20 s stall whose backlog came a tenth of a second short", 5}}) {
    const double missing = short_by * 0.02;
    Case c{name, {}, 40.0, {{25.0 - missing, missing}}};
    paced(c.arrivals, 0, 250);
    burst(c.arrivals, 250, 1250 - short_by, 25.0);
    paced(c.arrivals, 1250, 2000);
    cases.push_back(c);
  }
  {
    Case c{"a second stall half a second after the first one's backlog", {}, 30.0, {{10.0, 5.0}, {18.0, 2.5}}};
    paced(c.arrivals, 0, 250);
    burst(c.arrivals, 250, 500, 15.0);
    paced(c.arrivals, 750, 775);
    burst(c.arrivals, 775, 900, 20.5);
    paced(c.arrivals, 1025, 1500);
    cases.push_back(c);
  }
  // A device a tenth of a percent off the machine's clock is 2.4 s off 40 min in: that is not audio missing,
  // and a stall there misses what it misses.
  {
    Case c{"a device clock a tenth of a percent slow, a 5 s stall 40 min in", {}, 3600.0, {{2400.0, 5.0}}};
    drifting(c.arrivals, 0, 120'000, 0.001);
    drifting(c.arrivals, 120'250, 180'000, 0.001);
    cases.push_back(c);
  }
  {
    Case c{"a device clock a tenth of a percent fast, a 3 s stall 40 min in", {}, 3600.0, {{2400.0, 3.0}}};
    drifting(c.arrivals, 0, 120'000, -0.001);
    drifting(c.arrivals, 120'150, 180'000, -0.001);
    cases.push_back(c);
  }
  {
    Case c{"the recording stopped while nothing came: the track ends with its audio", {}, 8.0, {}};
    paced(c.arrivals, 0, 400);
    cases.push_back(c);
  }
  {
    Case c{"a source that hands over 2 s at a time", {}, 40.0, {}};
    inBursts(c.arrivals, 0, 2000);
    cases.push_back(c);
  }
  {
    Case c{"a 20 s stall of such a source, of which the server kept nothing", {}, 50.0, {{10.0, 20.0}}};
    inBursts(c.arrivals, 0, 500);
    inBursts(c.arrivals, 1500, 2500);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Track track = record(c.arrivals);
    ASSERT_EQ(track.landed.size(), c.arrivals.size());
    for (const auto& [index, at] : track.landed) {
      SCOPED_TRACE(index);
      EXPECT_NEAR(seconds(at), index * fragmentSeconds, 0.05);
    }
    ASSERT_EQ(track.silences.size(), c.silences.size());
    for (std::size_t i = 0; i < c.silences.size(); ++i) {
      EXPECT_NEAR(seconds(track.silences[i].first), c.silences[i].first, 0.05);
      EXPECT_NEAR(seconds(track.silences[i].second), c.silences[i].second, 0.05);
    }
    EXPECT_NEAR(seconds(track.frames), c.length, 0.05);
    // Audio waits for the stalls and bursts around it to be over and the lag to stay level after them, never
    // for the rest of the recording.
    EXPECT_LT(track.longestHeld, 10.0);
  }
}

// Fragments held after a stall are judged at most every 50 ms however many come in it: judging takes a pass over
// all of them, so a backlog of thousands of small fragments judged at each arrival would keep the recorder
// busier than its audio comes. Those that come within the while after a judgement wait for the next one, and
// it writes them all at once.
TEST(TrackClock, HeldFragmentsAreJudgedOnceAWhileNotAtEachArrival) {
  TrackClock clock(rate);
  clock.begin();
  for (int index = 0; index < 250; ++index)
    clock.arrived(fragmentFrames, instant((index + 1) * fragmentSeconds + 0.01));
  // After a 5 s stall the server hands over its backlog, read one fragment right after another, saying all
  // along that it holds more behind: such fragments are written as soon as they are judged.
  const uint64_t behind = 200 * fragmentFrames;
  using Steps = TrackClock::Steps;
  const Steps audio{{TrackClock::Step::Kind::audio, fragmentFrames}};
  EXPECT_EQ(clock.arrived(fragmentFrames, instant(10.0), behind), audio) << "judged as it came";
  constexpr int withinTheWhile = 100;
  for (int index = 1; index <= withinTheWhile; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(clock.arrived(fragmentFrames, instant(10.0 + index * 1e-4), behind), Steps{});
  }
  const Steps all{{TrackClock::Step::Kind::audio, (withinTheWhile + 1) * fragmentFrames}};
  EXPECT_EQ(clock.arrived(fragmentFrames, instant(10.06), behind), all) << "the next judgement writes them all";
}

class TrackClockDelivery : public ::testing::TestWithParam<test::StallCase> {};

// Silence goes where the backlog ends, as long as the audio the server lost, and never more than that: a stall
// whose delivery has not caught up by the end of the track gets none, as how much of it was lost is unknown.
TEST_P(TrackClockDelivery, SilenceGoesWhereTheBacklogEndsForTheAudioLost) {
  const test::StallCase& c = GetParam();
  const test::StallDelivery delivery = test::deliver_through_stalls(c.length, c.stalls, c.drift);
  std::vector<Arrival> arrivals;
  for (std::size_t index = 0; index < delivery.arrivals.size(); ++index)
    arrivals.push_back({static_cast<int>(index), delivery.arrivals[index]});
  const Track track = record(arrivals);
  ASSERT_EQ(track.silences.size(), c.missed.size());
  uint64_t silent_before = 0;
  for (std::size_t i = 0; i < c.missed.size(); ++i) {
    const auto [at, frames] = track.silences[i];
    EXPECT_NEAR(seconds(frames), c.missed[i], 0.05) << "stall " << i;
    EXPECT_NEAR(seconds(at - silent_before), seconds(delivery.drained_at.at(i)), 0.12) << "stall " << i;
    silent_before += frames;
  }
}

// The series every rule for audio that never came must get right, and one that a live clock which decides too
// soon gets wrong: a 20 s stall whose first 13 s the server keeps, as PulseAudio does after an application
// stall, most of them at once and the last few seconds at a few percent above real time, so slowly that the lag
// looks settled for a while before the backlog is out.
std::vector<test::StallCase> deliveries() {
  auto cases = test::stall_cases();
  cases.push_back({"a_backlog_draining_slowly", 300.0, {{10.0, 20.0, 13.0, 1.04, 9.0}}, {7.0}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Deliveries, TrackClockDelivery, ::testing::ValuesIn(deliveries()),
    [](const auto& info) { return info.param.name; });

// The microphone starts 1.3 s after the system track's first buffer and shares its time zero; then everything
// stops for 20 s at once (a suspend, or the server and the application stopped together) and nothing of that
// time ever comes. The same moment of the meeting lands at the same place in both tracks, before and after.
TEST(TrackClock, TwoTracksOnOneTimeZeroStayInStepThroughAStallOfBoth) {
  constexpr double delay = 0.01;
  constexpr double micStart = 1.3;
  constexpr int micOffset = 65;  // fragments: 1.3 s
  std::vector<Arrival> system;
  paced(system, 0, 750);
  paced(system, 1750, 3000);
  // The microphone's fragment i holds the meeting's fragment i + micOffset.
  std::vector<Arrival> mic;
  for (const Arrival& arrival : system) {
    if (arrival.index >= micOffset) mic.push_back({arrival.index - micOffset, arrival.at});
  }
  // The system track's time zero: its first fragment was captured in the 20 ms before it came.
  const Track systemTrack = record(system);
  const Track micTrack = record(mic, delay);
  EXPECT_NEAR(seconds(micTrack.leadIn), micStart, 0.001);
  for (const auto& [index, at] : micTrack.landed) {
    SCOPED_TRACE(index);
    EXPECT_NEAR(seconds(at), seconds(systemTrack.landed.at(index + micOffset)), 0.001);
  }
  ASSERT_EQ(micTrack.silences.size(), 1U);
  ASSERT_EQ(systemTrack.silences.size(), 1U);
  EXPECT_EQ(micTrack.silences[0], systemTrack.silences[0]);
  EXPECT_NEAR(seconds(micTrack.frames), seconds(systemTrack.frames), 0.001);
}

// An input that took over from another after a while without audio: its first fragment goes where the
// meeting's clock puts it, however late the last one before the change came.
TEST(TrackClock, TheSilenceBeforeATakeOverIsMeasuredFromTheTracksLatency) {
  struct Case {
    const char* name;
    double lastLate;  // how much later than the others the last fragment before the change came
    double away;      // seconds without an input
  };
  for (const Case& change : {Case{"a switch", 0.0, 0.3}, Case{"a switch after a late fragment", 0.03, 0.3},
                             Case{"a restarted server after a late fragment", 0.045, 3.2}}) {
    SCOPED_TRACE(change.name);
    TrackClock clock(rate);
    clock.begin();
    // Fragments at pace, alternately 10 and 40 ms after their capture ended, as a busy machine delivers them.
    constexpr int before = 500;
    for (int index = 0; index < before; ++index) {
      const double late = index + 1 == before ? 0.01 + change.lastLate : (index % 2 == 0 ? 0.01 : 0.04);
      clock.arrived(fragmentFrames, instant((index + 1) * fragmentSeconds + late));
    }
    // The new input's first fragment, captured `away` after the last one and come at the lowest latency.
    const int first = before + static_cast<int>(std::lround(change.away / fragmentSeconds));
    const uint64_t missing = clock.missing_before(instant((first + 1) * fragmentSeconds + 0.01), fragmentFrames);
    EXPECT_EQ(missing, static_cast<uint64_t>(first - before) * fragmentFrames);
  }
}

// A track whose first audio came before the time zero it was given, from a stream opened after it (audio that
// came early by the jitter of delivery), keeps its own start, without silence ahead of it.
TEST(TrackClock, ATrackThatBeganFirstGetsNoLeadIn) {
  std::vector<Arrival> arrivals;
  paced(arrivals, 0, 100);
  const Track track = record(arrivals, 0.5);
  EXPECT_EQ(track.leadIn, 0U);
  EXPECT_EQ(track.landed.at(0), 0U);
}

// Audio captured before the track's time zero is no part of it, whether it comes as it is captured or all at
// once when a stream opened ahead of the recording (its tap armed while a call was only expected) hands over
// what it held: the first fragment captured after the time zero starts the track, there.
TEST(TrackClock, AudioCapturedBeforeTheTimeZeroIsLeftOut) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
  };
  std::vector<Case> cases(2);
  cases[0].name = "as it is captured";
  paced(cases[0].arrivals, 0, 200, 0.0);
  cases[1].name = "held since before the time zero and handed over at once";
  // The read ends as fragment 104, captured until 2.1 s, comes.
  burst(cases[1].arrivals, 0, 105, 2.1 - 104e-6);
  paced(cases[1].arrivals, 105, 200, 0.0);
  for (const Case& delivery : cases) {
    SCOPED_TRACE(delivery.name);
    const Track track = record(delivery.arrivals, 2.0, true);
    EXPECT_EQ(track.landed.begin()->first, 100);
    EXPECT_EQ(track.landed.begin()->second, 0U);
    EXPECT_EQ(track.leadIn, 0U);
  }
}

// Arrivals are stamped on the clock that goes on while the machine sleeps: on the monotonic clock a suspend
// would not show as time, and no silence would make up for it. The child runs in a time namespace whose
// boot-time clock is set a day ahead of its monotonic one, as after a day asleep.
TEST(TrackClock, NowReadsTheClockThatGoesOnDuringASuspend) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The namespace applies to the children of the process that made it.
    if (unshare(CLONE_NEWTIME) != 0) _exit(2);
    FILE* offsets = std::fopen("/proc/self/timens_offsets", "w");
    if (offsets == nullptr || std::fputs("boottime 86400 0", offsets) < 0 || std::fclose(offsets) != 0) _exit(2);
    const pid_t inner = fork();
    if (inner == 0) {
      timespec monotonic{};
      clock_gettime(CLOCK_MONOTONIC, &monotonic);
      const auto now = TrackClock::now();
      const auto asleep = now - (std::chrono::seconds(monotonic.tv_sec) + std::chrono::nanoseconds(monotonic.tv_nsec));
      _exit(asleep > std::chrono::hours(23) ? 0 : 1);
    }
    int status = 0;
    waitpid(inner, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no time namespace here (it needs CAP_SYS_ADMIN)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the clock did not count the time asleep";
}

}  // namespace
}  // namespace minutari::capture
