#include "core/capture/track_clock.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <ranges>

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

}  // namespace

TrackClock::TrackClock(uint32_t rate, size_t frame_bytes) : rate_(rate), frame_bytes_(frame_bytes) {}

TrackClock::Instant TrackClock::now() {
  timespec reading{};
  clock_gettime(CLOCK_BOOTTIME, &reading);
  return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

void TrackClock::begin() {
  origin_.reset();
  written_ = 0;
  held_frames_ = 0;
  latency_ = 0.0;
  latest_lag_ = 0.0;
  held_.clear();
}

double TrackClock::lag_at(Instant at, uint64_t frames) const {
  return Seconds(at - *origin_).count() - static_cast<double>(frames) / rate_;
}

void TrackClock::arrived(const void* data, size_t bytes, Instant at, const Output& out) {
  const uint64_t frames = bytes / frame_bytes_;
  // The first fragment's samples were captured in the time just before it came.
  if (!origin_) origin_ = at - std::chrono::duration_cast<Instant>(Seconds(static_cast<double>(frames) / rate_));
  const double lag = lag_at(at, written_ + held_frames_ + frames);
  if (held_.empty() && lag - latency_ < Seconds(shortest_filled).count() + spread()) {
    latency_ = std::min(latency_, lag);
    latest_lag_ = std::max(latest_lag_, lag);
    write(data, bytes, out);
    return;
  }
  const auto* first = static_cast<const std::byte*>(data);
  held_.push_back({data == nullptr ? std::vector<std::byte>(bytes) : std::vector<std::byte>(first, first + bytes),
                   data == nullptr, at, lag});
  held_frames_ += frames;
  settle(at, out);
}

double TrackClock::spread() const { return latest_lag_ - latency_; }

double TrackClock::tolerance() const { return jitter + spread(); }

double TrackClock::lowest_lag(size_t from) const {
  return std::ranges::min(std::ranges::subrange(held_.begin() + static_cast<std::ptrdiff_t>(from), held_.end()), {},
                          &Held::lag)
      .lag;
}

size_t TrackClock::backlog_length() const {
  const double paced_lag = lowest_lag(0);
  const auto last_early =
      std::ranges::find_if(held_.rbegin(), held_.rend(), [&](const Held& held) { return held.lag > paced_lag + tolerance(); });
  auto backlog = static_cast<size_t>(std::distance(last_early, held_.rend()));
  while (backlog > 0 && backlog < held_.size() && held_[backlog].at - held_[backlog - 1].at < burst_gap) ++backlog;
  return backlog;
}

void TrackClock::settle(Instant at, const Output& out) {
  const size_t backlog = backlog_length();
  if (backlog == held_.size() || at - held_[backlog].at < settle_time + Seconds(spread())) return;
  release(backlog, out);
}

void TrackClock::release(size_t backlog, const Output& out) {
  const double missing = backlog < held_.size() ? lowest_lag(backlog) - latency_ : 0.0;
  for (size_t index = 0; index < held_.size(); ++index) {
    if (index == backlog && missing >= Seconds(shortest_filled).count()) write_silence(missing, out);
    const Held& held = held_[index];
    write(held.silent ? nullptr : held.bytes.data(), held.bytes.size(), out);
  }
  held_.clear();
  held_frames_ = 0;
}

void TrackClock::catch_up(Instant at, const Output& out) {
  if (!origin_) return;
  if (!held_.empty()) release(backlog_length(), out);
  const double missing = lag_at(at, written_) - latency_;
  if (missing > 0.0) write_silence(missing, out);
}

void TrackClock::finish(const Output& out) {
  if (!held_.empty()) release(backlog_length(), out);
}

void TrackClock::write(const void* data, size_t bytes, const Output& out) {
  out.audio(data, bytes);
  written_ += bytes / frame_bytes_;
}

void TrackClock::write_silence(double seconds, const Output& out) {
  const auto frames = static_cast<uint64_t>(std::llround(seconds * rate_));
  if (frames == 0) return;
  out.silence(written_, frames);
  written_ += frames;
}

}  // namespace minutari::capture
