#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Keeps a track on the time it records through any interruption: a stalled application, a stalled or
// restarted audio server, a suspended machine. Both tracks of a recording are timed by it, so that the same
// delivery gives the same silence on either side. The server keeps what it could not hand over during a stall
// and delivers it afterwards, up to its buffer's length, in one burst, only a little faster than real time,
// or for a while even slower; what did not fit is lost. So time without audio becomes silence only once that
// backlog is out (the lag has stayed level for a while, and the server, where it tells, holds no more), at the
// place where the backlog ends, and only for the audio the server did not deliver; a stall whose backlog is
// not out when the track ends gets none. Only a lag that rose by `shortest_filled` beyond the usual range of
// delivery latency is taken for a stall; what such a stall cost is filled however short, beyond the jitter of
// delivery, since a server that drops part of its backlog may drop well under a second of it. Arrivals are
// stamped on the boot-time clock, which goes on during a suspend. The clock decides only how many frames go
// where: the caller holds the samples themselves, in arrival order.
namespace minutari::capture {

class TrackClock {
 public:
  using Instant = std::chrono::nanoseconds;
  static constexpr std::chrono::milliseconds shortest_filled{1000};

  // What the track gets next, in order.
  struct Step {
    enum class Kind : uint8_t {
      // The next `frames` of the arrived audio, in arrival order.
      audio,
      // Silence for audio that never came.
      missed,
      // Silence for the time before the track's first audio since the time zero it shares with another track.
      lead_in,
      // The next `frames` of the arrived audio, left out: captured before that time zero (a stream opened
      // ahead of the recording hands over what it held since), they are no part of the track.
      before_start,
    };
    Kind kind = Kind::audio;
    uint64_t frames = 0;
    bool operator==(const Step&) const = default;
  };
  using Steps = std::vector<Step>;

  // `track` names the track in the trace of its deliveries (at the debug level of
  // "minutari_core::capture::deliveries"), from which any run's placement can be replayed.
  explicit TrackClock(uint32_t sample_rate, std::string_view track = "track");

  // A new track. Without `origin` the first audio sets the track's start; with it, the track starts there.
  // `opened_ahead`: its stream may have been opened before the time zero (a tap armed while a call was only
  // expected), so audio its first read brings from before then is left out.
  void begin(std::optional<Instant> origin = std::nullopt, bool opened_ahead = false);
  // `frames` of audio reached the recorder at `at`, with `behind` frames captured after them that the server
  // says it still holds: a backlog on its way, however slowly it comes, before which no silence can go.
  Steps arrived(uint64_t frames, Instant at, uint64_t behind = 0);
  // The track ends: what is held goes out, with silence where audio is missing among it. A track whose
  // audio stopped coming before its end stays as long as the audio it has.
  Steps finish();
  // The silence that goes before `frames` reaching the recorder at `at` from a stream that took over from the
  // track's last one, so that they come with the latency the track had: the time the change cost, measured
  // against the track's lowest recent lag as every stall is, not against its last fragment, which may have
  // come late by up to the jitter of delivery.
  uint64_t missing_before(Instant at, uint64_t frames) const;

  // The boot-time clock's reading now.
  static Instant now();

 private:
  struct Held {
    uint64_t frames;
    Instant at;
    // How far the track lags its clock once this fragment is written.
    double lag;
    // The server still held a backlog behind it.
    bool mid_backlog;
  };

  // How far the lag of a track that misses nothing ranges: a lag beyond it by `shortest_filled` is a stall.
  double spread() const;
  // How far above the lowest lag a held fragment may be and still count as sent at the server's pace.
  double tolerance() const;
  // Seconds by which the track, `frames` long, lags the clock at `at`.
  double lag_at(Instant at, uint64_t frames) const;
  // The lowest lag of the held fragments from each one on: where the track stands once their backlog is out.
  std::vector<double> least_lags() const;
  // The stretches of held fragments that came at the server's pace, each after a backlog that came sooner
  // (fragments read one right after another are one read of the backlog, whatever their lag).
  struct PacedRuns {
    std::vector<std::size_t> starts;
    // Where the last stretch begins when the held fragments end with one; their count otherwise.
    std::size_t tail = 0;
  };
  // `least`: the held fragments' least_lags().
  PacedRuns paced_runs(const std::vector<double>& least) const;
  // Lets out what is held once the backlog after the last stall is out, and meanwhile the backlog itself.
  void settle(Instant at, Steps& out);
  // Whether the lag of the held fragments from `first` on has stopped falling and rising.
  bool level_from(std::size_t first) const;
  // Writes the held fragments that no silence can go before (`least`: their least_lags()).
  void pass_backlog(const std::vector<double>& least, Steps& out);
  // The held fragment at which the backlog before the paced stretch at `start` ended, not before `from`;
  // `level`: the lag the track keeps once it has.
  std::size_t drained_at(std::size_t start, std::size_t from, double level) const;
  // The lag the paced stretch of held fragments at `start` keeps on average.
  double paced_level(std::size_t start) const;
  // Writes what is held, with silence where each backlog ended for the audio the paced stretch after it shows
  // missing when that is long enough: a stall held over while the backlog of another drained gets its own. The
  // last paced stretch shows it only once `tail_settled`.
  void release(Steps& out, bool tail_settled);
  void write(uint64_t frames, Steps& out);
  // The track's first read is whole: what of it was captured before the time zero is left out, and the rest
  // starts the track.
  void place_first_read(Steps& out);
  // The track's audio once it has started.
  void place(uint64_t frames, Instant at, uint64_t behind, Steps& out);
  void write_silence(Step::Kind kind, double seconds, Steps& out);

  // The lags of the fragments written as they came over the last while: the lowest is the delivery latency of
  // a track that misses nothing, the highest how late a source that delivers in bursts (some hand over seconds
  // at a time) comes between them. Only the last while counts: a device whose clock runs a little slow or fast
  // against the machine's moves its lag by seconds over the hours, which is not audio missing.
  class RecentLags {
   public:
    void clear();
    void add(Instant at, double lag);
    // 0 before the first.
    double lowest() const { return lowest_.empty() ? 0.0 : lowest_.front().second; }
    double highest() const { return highest_.empty() ? 0.0 : highest_.front().second; }

   private:
    std::deque<std::pair<Instant, double>> lowest_;
    std::deque<std::pair<Instant, double>> highest_;
  };
  // The delivery latency of the track as it recently came.
  double latency() const { return recent_.lowest(); }

  uint32_t sample_rate_;
  std::string_view track_;
  std::optional<Instant> shared_origin_;
  std::optional<Instant> origin_;
  uint64_t written_ = 0;
  uint64_t held_frames_ = 0;
  RecentLags recent_;
  std::deque<Held> held_;
  // When the held fragments were last judged.
  Instant judged_at_{};
  // A track with a time zero holds its first read until it has come whole: the fragments of a read come one
  // right after another, the last of them captured just before it came, so only then does the read tell when
  // its first was captured.
  struct FirstRead {
    uint64_t frames = 0;
    Instant at{};
    uint64_t behind = 0;
  };
  std::optional<FirstRead> first_read_;
  bool opened_ahead_ = false;
};

}  // namespace minutari::capture
