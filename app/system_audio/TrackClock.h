#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace minutari::app {

// Keeps a track on the time it records through any interruption: a stalled application, a stalled or
// restarted audio server, a suspended machine. The server keeps what it could not hand over during a stall
// and delivers it in one burst afterwards, up to its buffer's length; what did not fit is lost. So time
// without audio becomes silence only once the burst is over, at the place where the burst ends, and only
// for the audio the server did not deliver: a deficit under `shortestFilled` beyond the usual range of
// delivery latency stays as it is. Arrivals are stamped on the boot-time clock, which goes on during a suspend.
class TrackClock {
 public:
  using Instant = std::chrono::nanoseconds;
  static constexpr std::chrono::milliseconds shortestFilled{1000};

  // Where the clock's samples go: audio in arrival order, and silence for audio that never came.
  struct Output {
    std::function<void(std::span<const float> samples)> audio;
    // `atFrame` is where the silence begins in the track, `frames` how long it is.
    std::function<void(uint64_t atFrame, uint64_t frames)> silence;
  };

  TrackClock(uint32_t sampleRate, int channels);

  // A new track: the first fragment after it sets the track's start.
  void begin();
  // Interleaved samples that reached the recorder at `at`.
  void arrived(std::span<const float> samples, Instant at, const Output& out);
  // The track ends: what is held goes out, with silence where audio is missing among it. A track whose
  // audio stopped coming before its end stays as long as the audio it has.
  void finish(const Output& out);

  // The boot-time clock's reading now.
  static Instant now();

 private:
  struct Held {
    std::vector<float> samples;
    Instant at;
    // How far the track lags its clock once this fragment is written, beyond the usual delivery latency.
    double lag;
  };

  uint64_t framesOf(std::span<const float> samples) const;
  // How far the lag of a track that misses nothing ranges: a lag beyond it by `shortestFilled` is audio missing.
  double spread() const;
  // How far above the lowest lag a held fragment may be and still count as sent at the server's pace.
  double tolerance() const;
  // Seconds by which the track, `frames` long, lags the clock at `at`, beyond the usual delivery latency.
  double lagAt(Instant at, uint64_t frames) const;
  // The lowest lag of the held fragments from each one on: where the track stands once their backlog is out.
  std::vector<double> leastLags() const;
  // The stretches of held fragments that came at the server's pace, each after a backlog that came sooner
  // (fragments read one right after another are one read of the backlog, whatever their lag).
  struct PacedRuns {
    std::vector<std::size_t> starts;
    // Where the last stretch begins when the held fragments end with one; their count otherwise.
    std::size_t tail = 0;
  };
  // `least`: the held fragments' leastLags().
  PacedRuns pacedRuns(const std::vector<double>& least) const;
  // Lets out what is held once the burst after the last stall is over.
  void settle(Instant at, const Output& out);
  // Writes what is held, with silence before each paced stretch for the audio it shows missing when that is
  // long enough: a stall held over while the backlog of another drained gets its own.
  void release(const Output& out);
  void write(std::span<const float> samples, const Output& out);
  void writeSilence(double seconds, const Output& out);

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

  uint32_t sampleRate_;
  int channels_;
  std::optional<Instant> origin_;
  uint64_t written_ = 0;
  uint64_t heldFrames_ = 0;
  RecentLags recent_;
  std::deque<Held> held_;
};

}  // namespace minutari::app
