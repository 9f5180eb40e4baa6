#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Keeps a track on the time it records through any interruption: a stalled process, a stalled or restarted
// audio server, a suspended machine. The server keeps what it could not hand over during a stall and
// delivers it in one burst afterwards, up to its buffer's length; what did not fit is lost. So time without
// audio becomes silence only once the burst is over, where the burst ends, and only for the audio the
// server did not deliver: a deficit under `shortest_filled` beyond the usual range of delivery latency stays
// as it is. The
// application's system-audio recorder keeps its track the same way; the layers share no code.
namespace minutari::capture {

class TrackClock {
 public:
  // The boot-time clock, which goes on during a suspend.
  using Instant = std::chrono::nanoseconds;
  static constexpr std::chrono::milliseconds shortest_filled{1000};

  // Where the clock's samples go: a fragment's bytes in arrival order (no data: that many bytes of
  // silence the server reported), and silence of `frames` from `at_frame` on for audio that never came.
  struct Output {
    std::function<void(const void* data, size_t bytes)> audio;
    std::function<void(uint64_t at_frame, uint64_t frames)> silence;
  };

  TrackClock(uint32_t rate, size_t frame_bytes);

  // A new track: the first fragment after it sets the track's start.
  void begin();
  // A fragment that reached the recorder at `at`; `data` null for a gap the server reported.
  void arrived(const void* data, size_t bytes, Instant at, const Output& out);
  // Nothing more can come until `at` (the input is gone): what is held goes out, then silence up to `at`.
  void catch_up(Instant at, const Output& out);
  // The track ends: what is held goes out, with silence where audio is missing among it. A track whose
  // audio stopped coming before its end stays as long as the audio it has.
  void finish(const Output& out);

  static Instant now();

 private:
  struct Held {
    std::vector<std::byte> bytes;
    bool silent;
    Instant at;
    // Seconds by which the track lags its clock once this fragment is written.
    double lag;
  };

  double lag_at(Instant at, uint64_t frames) const;
  // How far the lag of a track that misses nothing ranges: a lag beyond it by `shortest_filled` is audio missing.
  double spread() const;
  // How far above the lowest lag a held fragment may be and still count as sent at the server's pace.
  double tolerance() const;
  double lowest_lag(size_t from) const;
  // How many of the held fragments, from the first, came sooner than the server's pace: its backlog.
  size_t backlog_length() const;
  // Lets out what is held once the burst after a stall is over.
  void settle(Instant at, const Output& out);
  // Writes the backlog, then silence for the audio the fragments after it show missing when that is long
  // enough, then those fragments.
  void release(size_t backlog, const Output& out);
  void write(const void* data, size_t bytes, const Output& out);
  void write_silence(double seconds, const Output& out);

  uint32_t rate_;
  size_t frame_bytes_;
  std::optional<Instant> origin_;
  uint64_t written_ = 0;
  uint64_t held_frames_ = 0;
  // The lowest lag seen: the delivery latency of a track that misses nothing.
  double latency_ = 0.0;
  // The highest lag seen while nothing was missing: a source that delivers in bursts (some hand over seconds at
  // a time) lags by up to its burst's length between them.
  double latest_lag_ = 0.0;
  std::deque<Held> held_;
};

}  // namespace minutari::capture
