#include "app/detection/AudioActivity.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;
using Kind = ActivityReports::Kind;

const QSet<QString> listed{QStringLiteral("us.zoom.xos"), QStringLiteral("com.google.Chrome"),
                           QStringLiteral("com.hnc.Discord")};

ObservedProcess zoom(int64_t pid, bool input, bool output) {
  return {.pid = pid, .identity = QStringLiteral("us.zoom.xos"), .inputRunning = input, .outputRunning = output};
}

std::optional<QString> noAncestors(int64_t) { return std::nullopt; }

// Polls once a second on a clock of its own and keeps what each poll reported.
class Polls {
 public:
  ActivityReports poll(const QList<ObservedProcess>& processes, const QSet<QString>& entries = listed) {
    return pollOf(processes, entries);
  }
  // A poll that could not reach the audio server.
  ActivityReports pollAway() { return pollOf(std::nullopt, listed); }
  // The reports of `count` polls of the same processes, flattened, as "started:us.zoom.xos:12".
  std::vector<std::string> repeat(int count, const QList<ObservedProcess>& processes) { return repeatOf(count, processes); }
  std::vector<std::string> repeatAway(int count) { return repeatOf(count, std::nullopt); }
  // The recording of the entry's meeting stopped, now.
  bool release(const QString& entry) { return activity_.release(entry, now_); }

 private:
  ActivityReports pollOf(const std::optional<QList<ObservedProcess>>& processes, const QSet<QString>& entries) {
    auto reports = activity_.judge(entries, processes, now_, noAncestors);
    now_ += 1s;
    return reports;
  }
  std::vector<std::string> repeatOf(int count, const std::optional<QList<ObservedProcess>>& processes) {
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i) {
      for (const auto& report : pollOf(processes, listed).reports) {
        seen.push_back((report.kind == Kind::started ? "started:" : "ended:") + report.detection.bundleID.toStdString() +
                       ":" + std::to_string(report.detection.pid));
      }
    }
    return seen;
  }

  AudioActivity activity_;
  AudioActivity::Clock::time_point now_{};
};

using Strings = std::vector<std::string>;

TEST(AudioActivity, AStartIsReportedAtTheFourthPollOfInputAndOutputTogether) {
  Polls polls;
  EXPECT_EQ(polls.repeat(3, {zoom(12, true, true)}), Strings{});
  EXPECT_EQ(polls.repeat(1, {zoom(12, true, true)}), Strings{"started:us.zoom.xos:12"});
  // Reported once per meeting.
  EXPECT_EQ(polls.repeat(5, {zoom(12, true, true)}), Strings{});
}

TEST(AudioActivity, TwoSecondsThenSilenceAreNeverReportedAndTheNextStretchStartsFromZero) {
  Polls polls;
  EXPECT_EQ(polls.repeat(3, {zoom(12, true, true)}), Strings{});
  EXPECT_EQ(polls.repeat(1, {zoom(12, true, false)}), Strings{});
  EXPECT_EQ(polls.repeat(3, {zoom(12, true, true)}), Strings{});
  EXPECT_EQ(polls.repeat(1, {zoom(12, true, true)}), Strings{"started:us.zoom.xos:12"});
  // Output alone, or input alone, is never a meeting.
  Polls playbackOnly;
  EXPECT_EQ(playbackOnly.repeat(10, {zoom(12, false, true)}), Strings{});
  EXPECT_EQ(playbackOnly.repeat(10, {zoom(12, true, false)}), Strings{});
}

TEST(AudioActivity, AMutedMeetingGoesOnAndItsSnapshotSaysNoInput) {
  Polls polls;
  polls.repeat(4, {zoom(12, true, true)});
  const auto muted = polls.poll({zoom(12, false, true)});
  EXPECT_TRUE(muted.reports.isEmpty());
  ASSERT_TRUE(muted.inputSnapshot);
  EXPECT_EQ(*muted.inputSnapshot, (QHash<QString, bool>{{QStringLiteral("us.zoom.xos"), false}}));
  EXPECT_EQ(polls.repeat(5, {zoom(12, false, true)}), Strings{});
  const auto unmuted = polls.poll({zoom(12, true, true)});
  EXPECT_EQ(*unmuted.inputSnapshot, (QHash<QString, bool>{{QStringLiteral("us.zoom.xos"), true}}));
}

TEST(AudioActivity, AnInputStreamMovedOntoAMonitorNeitherMutesNorStartsAMeeting) {
  // The server moved the call's microphone stream onto a monitor when the microphone went away: it tells
  // nothing of the user's microphone, so the recording's is not muted for it.
  ObservedProcess moved = zoom(12, false, true);
  moved.inputOnMonitor = true;
  Polls polls;
  polls.repeat(4, {zoom(12, true, true)});
  const auto afterMove = polls.poll({moved});
  ASSERT_TRUE(afterMove.inputSnapshot);
  EXPECT_EQ(*afterMove.inputSnapshot, (QHash<QString, bool>{{QStringLiteral("us.zoom.xos"), true}}));
  Polls fresh;
  EXPECT_EQ(fresh.repeat(10, {moved}), Strings{});
}

TEST(AudioActivity, AMeetingEndsAtTheFirstPollWithoutOutputAlsoWhenItsApplicationQuit) {
  Polls stopped;
  stopped.repeat(4, {zoom(12, true, true)});
  EXPECT_EQ(stopped.repeat(1, {zoom(12, true, false)}), Strings{"ended:us.zoom.xos:0"});
  EXPECT_EQ(stopped.repeat(3, {zoom(12, true, false)}), Strings{});

  Polls quit;
  quit.repeat(4, {zoom(12, true, true)});
  const auto gone = quit.poll({});
  ASSERT_EQ(gone.reports.size(), 1);
  EXPECT_EQ(gone.reports[0].detection, (Detection{QStringLiteral("us.zoom.xos"), 0}));
  // No process of the entry was found: the snapshot leaves it out.
  EXPECT_EQ(*gone.inputSnapshot, (QHash<QString, bool>{}));
  EXPECT_EQ(quit.repeat(3, {}), Strings{});
}

TEST(AudioActivity, InputAndOutputMayComeFromDifferentProcessesAndTheLastPlayingOneIsNamed) {
  const QList<ObservedProcess> processes{zoom(20, false, true), zoom(21, true, false), zoom(22, false, true),
                                         zoom(23, true, false)};
  Polls polls;
  EXPECT_EQ(polls.repeat(4, processes), Strings{"started:us.zoom.xos:22"});
  // Without any playing process the last one taking input would be named; with none playing, no meeting.
  Polls inputOnly;
  EXPECT_EQ(inputOnly.repeat(6, {zoom(21, true, false), zoom(23, true, false)}), Strings{});
}

TEST(AudioActivity, TwoApplicationsMeetAtOnceEachOnItsOwn) {
  const ObservedProcess discord{.pid = 40, .identity = QStringLiteral("com.hnc.Discord"), .inputRunning = true, .outputRunning = true};
  Polls polls;
  polls.repeat(2, {zoom(12, true, true)});
  EXPECT_EQ(polls.repeat(2, {zoom(12, true, true), discord}), Strings{"started:us.zoom.xos:12"});
  EXPECT_EQ(polls.repeat(2, {zoom(12, true, true), discord}), Strings{"started:com.hnc.Discord:40"});
  EXPECT_EQ(polls.repeat(1, {discord}), Strings{"ended:us.zoom.xos:0"});
  EXPECT_EQ(polls.repeat(1, {}), Strings{"ended:com.hnc.Discord:0"});
}

TEST(AudioActivity, AnEmptyListChangesNothing) {
  Polls polls;
  polls.repeat(4, {zoom(12, true, true)});
  const auto unlisted = polls.poll({}, {});
  EXPECT_TRUE(unlisted.reports.isEmpty());
  EXPECT_FALSE(unlisted.inputSnapshot);
  // The meeting was neither continued nor ended: it ends when the list is back and output is gone.
  EXPECT_EQ(polls.repeat(1, {zoom(12, true, true)}), Strings{});
  EXPECT_EQ(polls.repeat(1, {}), Strings{"ended:us.zoom.xos:0"});
}

// A restarted audio server takes every stream with it; the call goes on, and its application reconnects
// (here as a new process) once the server is back.
TEST(AudioActivity, AMeetingOutlivesItsAudioServerUntilItsStreamsAreListedAgain) {
  Polls polls;
  polls.repeat(4, {zoom(12, true, true)});
  const auto away = polls.pollAway();
  EXPECT_TRUE(away.reports.isEmpty());
  // Not even a snapshot, which would mute the recording's microphone.
  EXPECT_FALSE(away.inputSnapshot);
  EXPECT_EQ(polls.repeatAway(10), Strings{});
  // Back, but the application has not reconnected yet: still the meeting, its microphone not muted.
  const auto back = polls.poll({});
  EXPECT_TRUE(back.reports.isEmpty());
  EXPECT_EQ(back.inputSnapshot, (QHash<QString, bool>{{QStringLiteral("us.zoom.xos"), true}}));
  EXPECT_EQ(polls.repeat(5, {}), Strings{});
  // Reconnected: the same meeting, not a second start; from now on its end counts again.
  EXPECT_EQ(polls.repeat(4, {zoom(40, true, true)}), Strings{});
  EXPECT_EQ(polls.repeat(1, {}), Strings{"ended:us.zoom.xos:0"});
}

TEST(AudioActivity, AMeetingWhoseStreamsAreNotBackWithinTheLimitAfterTheServerReturnsEnds) {
  const int limitPolls = static_cast<int>(AudioActivity::streamsReturnLimit / 1s);
  Polls polls;
  polls.repeat(4, {zoom(12, true, true)});
  // However long the server was away, the limit counts from its return.
  EXPECT_EQ(polls.repeatAway(2 * limitPolls), Strings{});
  EXPECT_EQ(polls.repeat(limitPolls, {}), Strings{});
  EXPECT_EQ(polls.repeat(1, {}), Strings{"ended:us.zoom.xos:0"});

  // A second loss of the server holds the meeting again, for a new limit.
  Polls twice;
  twice.repeat(4, {zoom(12, true, true)});
  twice.repeatAway(2);
  twice.repeat(limitPolls - 1, {});
  twice.repeatAway(2);
  EXPECT_EQ(twice.repeat(limitPolls, {}), Strings{});
  EXPECT_EQ(twice.repeat(1, {}), Strings{"ended:us.zoom.xos:0"});
}

// The recording of a meeting held over an outage gave up on the server (or was stopped): the call its
// application plays after the return, the same one going on or a new one, is not that meeting any more.
TEST(AudioActivity, AMeetingHeldOverAnOutageIsReleasedWhenItsRecordingStopsAndItsNextCallStarts) {
  const QString entry = QStringLiteral("us.zoom.xos");
  const int limitPolls = static_cast<int>(AudioActivity::streamsReturnLimit / 1s);

  // The call ended during the outage; a new one comes a quarter of a minute after the return.
  Polls ended;
  ended.repeat(4, {zoom(12, true, true)});
  ended.repeatAway(30);
  EXPECT_TRUE(ended.release(entry));
  // Released, not ended: no end is reported, now or after the return.
  EXPECT_EQ(ended.repeatAway(10), Strings{});
  EXPECT_EQ(ended.repeat(15, {}), Strings{});
  EXPECT_EQ(ended.repeat(3, {zoom(50, true, true)}), Strings{});
  EXPECT_EQ(ended.repeat(1, {zoom(50, true, true)}), Strings{"started:us.zoom.xos:50"});
  EXPECT_EQ(ended.repeat(1, {}), Strings{"ended:us.zoom.xos:0"});

  // The call goes on: its streams back within the return limit start it anew, as any call starts.
  Polls goesOn;
  goesOn.repeat(4, {zoom(12, true, true)});
  goesOn.repeatAway(30);
  EXPECT_TRUE(goesOn.release(entry));
  goesOn.repeatAway(10);
  EXPECT_EQ(goesOn.repeat(3, {zoom(40, true, true)}), Strings{});
  EXPECT_EQ(goesOn.repeat(1, {zoom(40, true, true)}), Strings{"started:us.zoom.xos:40"});

  // The recording gave up just after the server's return, when the call's streams were listed again.
  Polls late;
  late.repeat(4, {zoom(12, true, true)});
  late.repeatAway(5);
  late.repeat(2, {zoom(40, true, true)});
  EXPECT_TRUE(late.release(entry));
  EXPECT_EQ(late.repeat(4, {zoom(40, true, true)}), Strings{"started:us.zoom.xos:40"});

  // A recording stopped while nothing held its meeting (by the user, mid-call), or once the return limit has
  // passed, leaves the meeting as it is: it ends when its call does, and is not prompted again meanwhile.
  Polls neverHeld;
  neverHeld.repeat(4, {zoom(12, true, true)});
  EXPECT_FALSE(neverHeld.release(entry));
  EXPECT_EQ(neverHeld.repeat(10, {zoom(12, true, true)}), Strings{});
  EXPECT_EQ(neverHeld.repeat(1, {}), Strings{"ended:us.zoom.xos:0"});
  Polls pastTheLimit;
  pastTheLimit.repeat(4, {zoom(12, true, true)});
  pastTheLimit.repeatAway(5);
  pastTheLimit.repeat(limitPolls, {zoom(40, true, true)});
  EXPECT_FALSE(pastTheLimit.release(entry));
  EXPECT_EQ(pastTheLimit.repeat(10, {zoom(40, true, true)}), Strings{});
  // Nor is a meeting that is over, or one of another application.
  EXPECT_FALSE(ended.release(entry));
  Polls other;
  other.repeat(4, {zoom(12, true, true)});
  other.repeatAway(5);
  EXPECT_FALSE(other.release(QStringLiteral("com.hnc.Discord")));
  EXPECT_EQ(other.repeat(10, {zoom(12, true, true)}), Strings{});
}

TEST(AudioActivity, AProcessBelongsToItsEntryByIdentityDottedExtensionOrAncestors) {
  const auto chromeAncestor = [](int64_t pid) -> std::optional<QString> {
    if (pid == 7) return QStringLiteral("com.google.Chrome");
    if (pid == 8) return QStringLiteral("org.mozilla.firefox");
    return std::nullopt;
  };
  struct Case {
    const char* identity;
    int64_t pid;
    std::optional<QString> entry;
  };
  const Case cases[] = {
      {"com.google.Chrome", 1, QStringLiteral("com.google.Chrome")},
      {"com.google.Chrome.helper", 1, QStringLiteral("com.google.Chrome")},
      {"com.google.Chrome.helper.GPU", 1, QStringLiteral("com.google.Chrome")},
      {"com.google.Chromex", 1, std::nullopt},
      {"com.google.Chrome.", 1, QStringLiteral("com.google.Chrome")},
      {"pacat", 7, QStringLiteral("com.google.Chrome")},
      {"pacat", 8, std::nullopt},  // its application is not on the list
      {"pacat", 9, std::nullopt},
      {"com.google.Chromex", 7, QStringLiteral("com.google.Chrome")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AudioActivity::entryFor(QString::fromLatin1(c.identity), c.pid, listed, chromeAncestor), c.entry)
        << c.identity << " pid " << c.pid;
  }
}

}  // namespace
}  // namespace minutari::app
