#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace minutari::app {

// The process that made an entry of the detection list a meeting.
struct Detection {
  // The entry, not necessarily the process's own identity.
  QString bundleID;
  // 0 in an end report.
  int64_t pid = 0;

  bool operator==(const Detection&) const = default;
};

// One process with streams, as one poll of the audio server sees it.
struct ObservedProcess {
  int64_t pid = 0;
  // Who runs it (see ProcessIdentities); empty when nothing names it.
  QString identity;
  bool inputRunning = false;
  bool outputRunning = false;
  // Some recording stream reads a monitor, not a microphone.
  bool inputOnMonitor = false;
};

// What one poll has to report, in the order it is to be reported.
struct ActivityReports {
  enum class Kind { started, ended };
  struct Report {
    Kind kind;
    Detection detection;
  };
  QList<Report> reports;
  // Per entry with a process in this poll: whether any of its processes takes microphone input, or has
  // only streams on monitors (whose state tells nothing of the user's microphone, so the recording's
  // microphone is not muted for them). None when the poll had no detection list to work with.
  std::optional<QHash<QString, bool>> inputSnapshot;
};

// The meeting state of each entry of the detection list across polls. An entry whose processes take
// microphone input and play output together for the debounce time is a meeting; it lasts while any of its
// processes plays output.
class AudioActivity {
 public:
  using Clock = std::chrono::steady_clock;
  // The application a process's ancestors belong to (ProcessIdentities::responsibleIdentifier).
  using Responsible = std::function<std::optional<QString>(int64_t pid)>;

  static constexpr std::chrono::milliseconds meetingStartDebounce{3000};
  // How long after the audio server's return a meeting waits for its application's streams to be listed
  // again before it counts as ended.
  static constexpr std::chrono::milliseconds streamsReturnLimit{30000};

  // The entry of `listed` a process belongs to: its own identity, the entry its identity extends by a dot
  // ("com.google.Chrome.helper"), or the application of its ancestors.
  static std::optional<QString> entryFor(const QString& identity, int64_t pid, const QSet<QString>& listed,
                                         const Responsible& responsible);

  // Judges one poll of `processes`, taken at `now`. An empty detection list changes nothing and reports
  // nothing; so do no processes at all (the audio server could not be reached), and the meetings then in
  // progress are kept until their streams are listed again after the server's return.
  ActivityReports judge(const QSet<QString>& listed, const std::optional<QList<ObservedProcess>>& processes,
                        Clock::time_point now, const Responsible& responsible);

  // The recording of the entry's meeting stopped. A meeting held over an outage of the audio server, while the
  // server is away or in the return limit after it, is then no longer one: nothing records it, so its
  // application's streams after the return are judged as a call of their own, to be reported when it starts.
  // True when the meeting was released (no end is reported for it).
  bool release(const QString& entry, Clock::time_point now);

  // Writes a line per process of the list on each poll, for finding out why a mute is not followed.
  void setDebugMute(bool on) { debugMute_ = on; }

 private:
  // When the entry's current active stretch began, beginning it now if none runs.
  Clock::time_point startStretch(const QString& entry, Clock::time_point now);
  // Notes a poll that could not reach the audio server, or the first one that reached it again.
  void serverAway();
  void serverBack(Clock::time_point now);
  // The meeting lost its streams with the server and they have not been listed since, within the limit.
  bool awaitingStreams(const QString& entry, Clock::time_point now) const;
  // The server is away, or came back less than the return limit ago.
  bool withinOutage(Clock::time_point now) const;

  QHash<QString, bool> lastActiveState_;
  QHash<QString, Clock::time_point> outputStartedAt_;
  QSet<QString> firedFor_;
  bool serverAway_ = false;
  std::optional<Clock::time_point> serverBackAt_;
  QSet<QString> awaitingStreams_;
  // The meetings in progress when the server was last lost, until they end or are released.
  QSet<QString> heldOverOutage_;
  bool debugMute_ = false;
};

}  // namespace minutari::app
