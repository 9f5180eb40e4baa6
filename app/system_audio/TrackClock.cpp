#include "app/system_audio/TrackClock.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace minutari::app {

namespace {

using Seconds = std::chrono::duration<double>;

// Fragments of the server's backlog come faster than its pace: each lowers the lag by its own length. Paced
// fragments keep the lag within the jitter of their delivery.
constexpr double jitter = 0.05;
// Fragments read one right after another are one read of the server's backlog, whatever their lag.
constexpr std::chrono::milliseconds burstGap{2};
// How long paced fragments are watched before the burst is taken to be over.
constexpr Seconds settleTime{1.0};
// The while over which the lags of fragments written as they came count: longer than a source's bursts, short
// enough that a device clock a tenth of a percent off the machine's moves the lag by hundredths in it.
constexpr Seconds recentOver{30.0};

}  // namespace

TrackClock::TrackClock(uint32_t sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}

TrackClock::Instant TrackClock::now() {
  timespec reading{};
  clock_gettime(CLOCK_BOOTTIME, &reading);
  return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

void TrackClock::begin() {
  origin_.reset();
  written_ = 0;
  heldFrames_ = 0;
  recent_.clear();
  held_.clear();
}

uint64_t TrackClock::framesOf(std::span<const float> samples) const {
  return samples.size() / static_cast<std::size_t>(channels_);
}

double TrackClock::lagAt(Instant at, uint64_t frames) const {
  return Seconds(at - *origin_).count() - static_cast<double>(frames) / sampleRate_;
}

void TrackClock::arrived(std::span<const float> samples, Instant at, const Output& out) {
  const uint64_t frames = framesOf(samples);
  // The first fragment's samples were captured in the time just before it came.
  if (!origin_) origin_ = at - std::chrono::duration_cast<Instant>(Seconds(static_cast<double>(frames) / sampleRate_));
  const double lag = lagAt(at, written_ + heldFrames_ + frames);
  if (held_.empty() && lag - latency() < Seconds(shortestFilled).count() + spread()) {
    recent_.add(at, lag);
    write(samples, out);
    return;
  }
  held_.push_back({std::vector<float>(samples.begin(), samples.end()), at, lag});
  heldFrames_ += frames;
  settle(at, out);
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
    while (at - lags->front().first > recentOver) lags->pop_front();
  }
}

double TrackClock::spread() const { return recent_.highest() - recent_.lowest(); }

double TrackClock::tolerance() const { return jitter + spread(); }

std::vector<double> TrackClock::leastLags() const {
  std::vector<double> least(held_.size());
  double lowest = std::numeric_limits<double>::infinity();
  for (std::size_t index = held_.size(); index-- > 0;) least[index] = lowest = std::min(lowest, held_[index].lag);
  return least;
}

TrackClock::PacedRuns TrackClock::pacedRuns(const std::vector<double>& least) const {
  PacedRuns runs;
  bool inRun = false;
  for (std::size_t index = 0; index < held_.size(); ++index) {
    const bool paced = held_[index].lag <= least[index] + tolerance();
    const bool sameRead = index > 0 && held_[index].at - held_[index - 1].at < burstGap;
    if (!paced) {
      inRun = false;
    } else if (!inRun && !sameRead) {
      inRun = true;
      runs.starts.push_back(index);
    }
  }
  runs.tail = inRun ? runs.starts.back() : held_.size();
  return runs;
}

void TrackClock::settle(Instant at, const Output& out) {
  const std::size_t tail = pacedRuns(leastLags()).tail;
  if (tail == held_.size() || at - held_[tail].at < settleTime + Seconds(spread())) return;
  release(out);
}

void TrackClock::release(const Output& out) {
  const std::vector<double> least = leastLags();
  const std::vector<std::size_t> starts = pacedRuns(least).starts;
  // The lag that the silence written so far makes up for: each paced stretch shows what was missing before it.
  double madeUp = latency();
  for (std::size_t index = 0; index < held_.size(); ++index) {
    if (std::ranges::binary_search(starts, index) && least[index] - madeUp >= Seconds(shortestFilled).count()) {
      writeSilence(least[index] - madeUp, out);
      madeUp = least[index];
    }
    write(held_[index].samples, out);
  }
  held_.clear();
  heldFrames_ = 0;
}

void TrackClock::finish(const Output& out) {
  if (!held_.empty()) release(out);
}

void TrackClock::write(std::span<const float> samples, const Output& out) {
  out.audio(samples);
  written_ += framesOf(samples);
}

void TrackClock::writeSilence(double seconds, const Output& out) {
  const auto frames = static_cast<uint64_t>(std::llround(seconds * sampleRate_));
  out.silence(written_, frames);
  written_ += frames;
}

}  // namespace minutari::app
