#include "core/capture/track_clock.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace minutari::capture {

namespace {

using Seconds = std::chrono::duration<double>;

// Fragments of the server's backlog come faster than its pace: each lowers the lag by its own length. Paced
// fragments keep the lag within the jitter of their delivery.
constexpr double jitter = 0.05;
// Fragments read one right after another are one read of the server's backlog, whatever their lag.
constexpr std::chrono::milliseconds burst_gap{2};
// How long paced fragments are watched before the burst is taken to be over.
constexpr Seconds settle_time{1.0};
// The while over which the lags of fragments written as they came count: longer than a source's bursts, short
// enough that a device clock a tenth of a percent off the machine's moves the lag by hundredths in it.
constexpr Seconds recent_over{30.0};

}  // namespace

TrackClock::TrackClock(uint32_t sample_rate) : sample_rate_(sample_rate) {}

TrackClock::Instant TrackClock::now() {
  timespec reading{};
  clock_gettime(CLOCK_BOOTTIME, &reading);
  return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

void TrackClock::begin(std::optional<Instant> origin) {
  shared_origin_ = origin;
  origin_.reset();
  written_ = 0;
  held_frames_ = 0;
  recent_.clear();
  held_.clear();
}

double TrackClock::lag_at(Instant at, uint64_t frames) const {
  return Seconds(at - *origin_).count() - static_cast<double>(frames) / sample_rate_;
}

TrackClock::Steps TrackClock::arrived(uint64_t frames, Instant at) {
  Steps out;
  if (!origin_) {
    // The first fragment's samples were captured in the time just before it came.
    const Instant start = at - std::chrono::duration_cast<Instant>(Seconds(static_cast<double>(frames) / sample_rate_));
    origin_ = start;
    // A track that began after the one it shares its time zero with starts with silence, so that both line up.
    if (shared_origin_ && *shared_origin_ < start) {
      origin_ = *shared_origin_;
      write_silence(Step::Kind::lead_in, Seconds(start - *shared_origin_).count(), out);
    }
  }
  const double lag = lag_at(at, written_ + held_frames_ + frames);
  if (held_.empty() && lag - latency() < Seconds(shortest_filled).count() + spread()) {
    recent_.add(at, lag);
    write(frames, out);
    return out;
  }
  held_.push_back({frames, at, lag});
  held_frames_ += frames;
  settle(at, out);
  return out;
}

void TrackClock::RecentLags::clear() {
  lowest_.clear();
  highest_.clear();
}

void TrackClock::RecentLags::add(Instant at, double lag) {
  while (!lowest_.empty() && lowest_.back().second >= lag) lowest_.pop_back();
  while (!highest_.empty() && highest_.back().second <= lag) highest_.pop_back();
  lowest_.emplace_back(at, lag);
  highest_.emplace_back(at, lag);
  for (auto* lags : {&lowest_, &highest_}) {
    while (at - lags->front().first > recent_over) lags->pop_front();
  }
}

double TrackClock::spread() const { return recent_.highest() - recent_.lowest(); }

double TrackClock::tolerance() const { return jitter + spread(); }

std::vector<double> TrackClock::least_lags() const {
  std::vector<double> least(held_.size());
  double lowest = std::numeric_limits<double>::infinity();
  for (std::size_t index = held_.size(); index-- > 0;) least[index] = lowest = std::min(lowest, held_[index].lag);
  return least;
}

TrackClock::PacedRuns TrackClock::paced_runs(const std::vector<double>& least) const {
  PacedRuns runs;
  bool in_run = false;
  for (std::size_t index = 0; index < held_.size(); ++index) {
    const bool paced = held_[index].lag <= least[index] + tolerance();
    const bool same_read = index > 0 && held_[index].at - held_[index - 1].at < burst_gap;
    if (!paced) {
      in_run = false;
    } else if (!in_run && !same_read) {
      in_run = true;
      runs.starts.push_back(index);
    }
  }
  runs.tail = in_run ? runs.starts.back() : held_.size();
  return runs;
}

void TrackClock::settle(Instant at, Steps& out) {
  const std::size_t tail = paced_runs(least_lags()).tail;
  if (tail == held_.size() || at - held_[tail].at < settle_time + Seconds(spread())) return;
  release(out);
}

void TrackClock::release(Steps& out) {
  const std::vector<double> least = least_lags();
  const std::vector<std::size_t> starts = paced_runs(least).starts;
  // The lag that the silence written so far makes up for: each paced stretch shows what was missing before it.
  double made_up = latency();
  for (std::size_t index = 0; index < held_.size(); ++index) {
    if (std::ranges::binary_search(starts, index) && least[index] - made_up >= Seconds(shortest_filled).count()) {
      write_silence(Step::Kind::missed, least[index] - made_up, out);
      made_up = least[index];
    }
    write(held_[index].frames, out);
  }
  held_.clear();
  held_frames_ = 0;
}

TrackClock::Steps TrackClock::finish() {
  Steps out;
  if (!held_.empty()) release(out);
  return out;
}

void TrackClock::write(uint64_t frames, Steps& out) {
  if (!out.empty() && out.back().kind == Step::Kind::audio) out.back().frames += frames;
  else out.push_back({Step::Kind::audio, frames});
  written_ += frames;
}

void TrackClock::write_silence(Step::Kind kind, double seconds, Steps& out) {
  const auto frames = static_cast<uint64_t>(std::llround(seconds * sample_rate_));
  if (frames == 0) return;
  out.push_back({kind, frames});
  written_ += frames;
}

}  // namespace minutari::capture
