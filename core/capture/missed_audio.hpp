#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Audio that never reached a track while the application or the audio server was stalled, or the machine
// was suspended. The server keeps what it could not hand over and delivers that backlog afterwards, in one
// burst or only a little faster than real time; what did not fit its buffer is lost. How much was lost, and
// where, shows only once the backlog has drained, so the track's arrivals are kept while it records and the
// silence goes in when it is complete.
namespace minutari::capture {

// How far a track had got when a buffer of it arrived: frames written so far, boot-time seconds (a clock
// that goes on during a suspend).
struct Arrival {
  uint64_t frames = 0;
  double at = 0.0;
};

// Seconds on the boot-time clock now.
double boot_seconds();

// The arrivals of a track, kept sparse: one for each tenth of a second of delivery at the usual pace, one
// for every buffer while the track's lag changes (a backlog draining).
class ArrivalLog {
 public:
  explicit ArrivalLog(uint32_t sample_rate) : sample_rate_(sample_rate) { arrivals_.reserve(reserved); }

  void add(Arrival arrival);
  const std::vector<Arrival>& arrivals() const { return arrivals_; }

 private:
  // An hour's worth at the usual pace, so that a recording's callbacks rarely allocate.
  static constexpr std::size_t reserved = 36'000;
  double lag(Arrival arrival) const;

  uint32_t sample_rate_;
  std::vector<Arrival> arrivals_;
};

// Silence owed to a track: `frames` of it before the frame `at` of the track as it was written.
struct MissedAudio {
  uint64_t at = 0;
  uint64_t frames = 0;
  bool operator==(const MissedAudio&) const = default;
};

// The audio a track missed, a second or more at a time, from its arrivals: the lag of a track that misses
// nothing is its delivery latency; audio that never came raises for good the least lag the track shows over
// the following half minute, which a device clock a little off the machine's moves only by hundredths. The
// silence goes where the backlog delivered after the stall ends. A track that stops before its lag has
// settled again gets nothing for that stall: how much of it was lost is unknown.
std::vector<MissedAudio> missed_audio(std::span<const Arrival> arrivals, uint32_t sample_rate);

// Rewrites the 16-bit WAV with each stretch of missed audio put in as silence.
Status insert_silence(const std::filesystem::path& wav, std::span<const MissedAudio> missed);

}  // namespace minutari::capture
