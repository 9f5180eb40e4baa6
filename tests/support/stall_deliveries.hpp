#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A track delivered in buffers of 20 ms at 48 kHz, each 30 ms late give or take a jittery 8 ms, through stalls,
// and the silence each stall owes it: the series the rule for audio that never came must get right.
namespace minutari::test {

// A stretch in which the track's buffers stopped coming: the server kept the first `kept` seconds of it and
// hands them over afterwards, the first `burst` of them at once and the rest `drain_pace` times as fast as
// real time, together with what comes meanwhile.
struct Stall {
  double at;
  double length;
  double kept;
  double drain_pace;
  double burst = 0.0;
};

inline constexpr uint32_t stall_rate = 48'000;
inline constexpr uint64_t stall_buffer_frames = 960;

struct StallDelivery {
  // When each buffer came, in seconds from the track's start.
  std::vector<double> arrivals;
  // The frames delivered when each stall's backlog had drained: where its silence belongs.
  std::vector<uint64_t> drained_at;
};

// The buffers of a track `length` seconds long through the stalls. A device whose clock is `drift` slow against
// the machine's (fast when below 0) hands over its seconds of audio that much later.
inline StallDelivery deliver_through_stalls(double length, const std::vector<Stall>& stalls, double drift) {
  constexpr double buffer_seconds = 0.02;
  StallDelivery delivery;
  unsigned jitter = 1;
  const auto arrive = [&](double at) {
    jitter = jitter * 1103515245U + 12345U;
    delivery.arrivals.push_back(at * (1.0 + drift) + 0.030 + static_cast<double>((jitter >> 16) % 17) / 1000.0 - 0.008);
  };
  double now = 0.0;
  for (const Stall& stall : stalls) {
    for (; now < stall.at && now < length; now += buffer_seconds) arrive(now);
    if (now >= length) break;
    now = stall.at + stall.length;
    double backlog = stall.kept;
    for (; backlog > stall.kept - stall.burst; backlog -= buffer_seconds) arrive(now);
    for (; backlog > 0.0 && now < length; backlog -= buffer_seconds * (1.0 - 1.0 / stall.drain_pace)) {
      arrive(now);
      now += buffer_seconds / stall.drain_pace;
    }
    if (backlog <= 0.0) delivery.drained_at.push_back(delivery.arrivals.size() * stall_buffer_frames);
  }
  for (; now < length; now += buffer_seconds) arrive(now);
  return delivery;
}

struct StallCase {
  std::string name;
  double length;
  std::vector<Stall> stalls;
  // Seconds of silence owed for each stall that gets some.
  std::vector<double> missed;
  double drift = 0.0;
};

// A case by its name in a test's failure.
inline void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }

inline std::vector<StallCase> stall_cases() {
  return {
      {"steady_delivery_with_jitter", 600.0, {}, {}},
      {"backlog_in_one_burst", 60.0, {{10.0, 15.0, 11.0, 1000.0}}, {4.0}},
      {"backlog_a_little_faster_than_real_time", 240.0, {{10.0, 15.0, 11.0, 1.1}}, {4.0}},
      {"nothing_kept", 60.0, {{10.0, 15.0, 0.0, 1.0}}, {15.0}},
      {"two_stalls", 120.0, {{10.0, 15.0, 11.0, 1000.0}, {50.0, 20.0, 5.0, 2.0}}, {4.0, 15.0}},
      {"two_stalls_seconds_apart", 60.0, {{10.0, 4.0, 2.0, 1000.0}, {17.0, 4.0, 2.0, 1000.0}}, {2.0, 2.0}},
      {"everything_kept", 60.0, {{10.0, 8.0, 8.0, 50.0}}, {}},
      {"a_late_short_delivery", 60.0, {{10.0, 0.6, 0.0, 1.0}}, {}},
      {"stopped_during_a_stall", 30.0, {{20.0, 15.0, 0.0, 1.0}}, {}},
      {"stopped_while_the_backlog_drains", 60.0, {{20.0, 15.0, 11.0, 1.1}}, {}},
      {"stopped_just_after_a_stall", 35.5, {{20.0, 15.0, 0.0, 1.0}}, {}},
      {"a_device_clock_a_tenth_of_a_percent_slow", 7200.0, {}, {}, 0.001},
      {"a_device_clock_a_tenth_of_a_percent_fast", 7200.0, {}, {}, -0.001},
      {"a_stall_an_hour_before_the_end_on_a_slow_device_clock", 7200.0, {{3600.0, 15.0, 10.0, 1000.0}}, {5.0}, 0.001},
      {"a_stall_an_hour_before_the_end_on_a_fast_device_clock", 7200.0, {{3600.0, 15.0, 10.0, 1000.0}}, {5.0}, -0.0001},
      {"a_slow_backlog_on_a_fast_device_clock", 7200.0, {{3600.0, 15.0, 10.0, 1.1}}, {5.0}, -0.0001},
  };
}

}  // namespace minutari::test
