#include "core/capture/track_clock.hpp"

#include "core/log.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <numeric>

namespace minutari::capture {

namespace {

constexpr std::string_view log_target = "minutari_core::capture::deliveries";

using Seconds = std::chrono::duration<double>;

// Fragments of the server's backlog come faster than its pace: each lowers the lag by its own length. Paced
// fragments keep the lag within the jitter of their delivery.
constexpr double jitter = 0.05;
// Fragments read one right after another are one read of the server's backlog, whatever their lag.
constexpr std::chrono::milliseconds burst_gap{2};
// How long paced fragments are watched before the backlog is taken to be out. Long enough that a backlog the
// server hands over only a little faster than real time shows its lag still falling.
constexpr Seconds settle_time{4.0};
// How far the lowest lag of the later half of that while may lie from that of the earlier half for the lag to
// count as level: a backlog draining half a percent faster than real time falls by more, a device clock a
// tenth of a percent off the machine's moves by a fifth of it.
constexpr double level_within = 0.01;
// How close to its level a draining backlog's lag is taken to show the pace at which it drains.
constexpr double draining_near = 0.1;
// What the server holding behind a fragment shows a backlog still on its way: more than the few fragments it
// holds in the usual course of delivery.
constexpr Seconds backlog_behind{0.25};
// Judging the held fragments takes a pass over all of them: once in this while is enough however many come in
// it, so that a backlog of thousands of small fragments never keeps the recorder busier than its audio comes.
constexpr std::chrono::milliseconds judge_every{50};
// The while over which the lags of fragments written as they came count: longer than a source's bursts, short
// enough that a device clock a tenth of a percent off the machine's moves the lag by hundredths in it.
constexpr Seconds recent_over{30.0};

}  // namespace

TrackClock::TrackClock(uint32_t sample_rate, std::string_view track) : sample_rate_(sample_rate), track_(track) {}

TrackClock::Instant TrackClock::now() {
  timespec reading{};
  clock_gettime(CLOCK_BOOTTIME, &reading);
  return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

void TrackClock::begin(std::optional<Instant> origin, bool opened_ahead) {
  shared_origin_ = origin;
  opened_ahead_ = opened_ahead && origin.has_value();
  origin_.reset();
  written_ = 0;
  held_frames_ = 0;
  recent_.clear();
  held_.clear();
  judged_at_ = {};
  first_read_.reset();
}

double TrackClock::lag_at(Instant at, uint64_t frames) const {
  return Seconds(at - *origin_).count() - static_cast<double>(frames) / sample_rate_;
}

uint64_t TrackClock::missing_before(Instant at, uint64_t frames) const {
  if (!origin_) return 0;
  const double missing = lag_at(at, written_ + held_frames_ + frames) - latency();
  return missing > 0.0 ? static_cast<uint64_t>(std::llround(missing * sample_rate_)) : 0;
}

TrackClock::Steps TrackClock::arrived(uint64_t frames, Instant at, uint64_t behind) {
  MINUTARI_LOG_DEBUG("delivery track={} at={} frames={} held={}", track_, at.count(), frames, behind);
  Steps out;
  if (opened_ahead_ && !origin_) {
    if (first_read_ && at - first_read_->at >= burst_gap) place_first_read(out);
    if (!origin_) {
      first_read_ = FirstRead{.frames = (first_read_ ? first_read_->frames : 0) + frames, .at = at, .behind = behind};
      return out;
    }
  }
  place(frames, at, behind, out);
  return out;
}

void TrackClock::place_first_read(Steps& out) {
  const FirstRead read = *std::exchange(first_read_, std::nullopt);
  // What the server still held behind the read was captured after it.
  const Instant end = read.at - std::chrono::duration_cast<Instant>(Seconds(static_cast<double>(read.behind) / sample_rate_));
  const Instant start = end - std::chrono::duration_cast<Instant>(Seconds(static_cast<double>(read.frames) / sample_rate_));
  const double before = Seconds(*shared_origin_ - start).count();
  const uint64_t early = before <= 0.0 ? 0 : std::min(read.frames, static_cast<uint64_t>(std::llround(before * sample_rate_)));
  if (early > 0) out.push_back({Step::Kind::before_start, early});
  if (early < read.frames) place(read.frames - early, read.at, read.behind, out);
}

void TrackClock::place(uint64_t frames, Instant at, uint64_t behind, Steps& out) {
  if (!origin_) {
    // The first fragment's samples were captured in the time just before it came, before what the server
    // still held behind it.
    const Instant start =
        at - std::chrono::duration_cast<Instant>(Seconds(static_cast<double>(frames + behind) / sample_rate_));
    origin_ = start;
    // A track that began after the one it shares its time zero with starts with silence, so that both line up.
    if (shared_origin_ && *shared_origin_ < start) {
      origin_ = *shared_origin_;
      write_silence(Step::Kind::lead_in, Seconds(start - *shared_origin_).count(), out);
    }
  }
  // A while without audio before this fragment ended the read before it, which may have come since the last
  // judgement: that read is judged whole first.
  if (!held_.empty() && at - held_.back().at >= judge_every) settle(at, out);
  const double lag = lag_at(at, written_ + held_frames_ + frames);
  if (held_.empty() && lag - latency() < Seconds(shortest_filled).count() + spread()) {
    recent_.add(at, lag);
    write(frames, out);
    return;
  }
  held_.push_back({frames, at, lag, Seconds(static_cast<double>(behind) / sample_rate_) >= backlog_behind});
  held_frames_ += frames;
  if (at - judged_at_ < judge_every) return;
  judged_at_ = at;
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
    // A fragment a little above the tolerance is the jitter at the end of a backlog that drained slowly, not
    // the backlog of another stall.
    if (!paced) {
      in_run = in_run && held_[index].lag <= least[index] + tolerance() + draining_near;
    } else if (!in_run && !same_read) {
      in_run = true;
      runs.starts.push_back(index);
    }
  }
  runs.tail = in_run ? runs.starts.back() : held_.size();
  return runs;
}

void TrackClock::settle(Instant at, Steps& out) {
  const std::vector<double> least = least_lags();
  const std::size_t tail = paced_runs(least).tail;
  // However level the lag, a backlog the server still holds is not out.
  if (tail < held_.size() && at - held_[tail].at >= settle_time + Seconds(spread()) && level_from(tail) &&
      !held_.back().mid_backlog) {
    release(out, true);
    return;
  }
  pass_backlog(least, out);
}

bool TrackClock::level_from(std::size_t first) const {
  // Over the last settle time only: over longer, a device clock a little off the machine's moves the lag too.
  const Instant from = std::max(held_[first].at, held_.back().at - std::chrono::duration_cast<Instant>(settle_time));
  const Instant middle = from + (held_.back().at - from) / 2;
  double earlier = std::numeric_limits<double>::infinity();
  double later = earlier;
  for (std::size_t index = first; index < held_.size(); ++index) {
    if (held_[index].at < from) continue;
    double& lowest = held_[index].at < middle ? earlier : later;
    lowest = std::min(lowest, held_[index].lag);
  }
  // A lag still rising is a delivery still falling behind, which may yet catch up all at once.
  return std::abs(earlier - later) < level_within;
}

void TrackClock::pass_backlog(const std::vector<double>& least, Steps& out) {
  const double margin = 2 * draining_near + tolerance();
  // The highest lag after each held fragment up to the next stall (a rise of the lag by a filled stretch or
  // more from one fragment to the next; a trickle rises by less between its fragments).
  std::vector<double> highest_after(held_.size(), -std::numeric_limits<double>::infinity());
  for (std::size_t index = held_.size() - 1; index-- > 0;) {
    if (held_[index + 1].lag - held_[index].lag >= Seconds(shortest_filled).count()) continue;
    highest_after[index] = std::max(highest_after[index + 1], held_[index + 1].lag);
  }
  // Fragments this far above the lowest lag after them are the backlog of a stall, those this far below the
  // highest a delivery that falls further behind while it goes on (as PulseAudio's may for a while after the
  // server itself stalled), and those the server held more behind part of a backlog whatever their lag:
  // silence goes after any of them however the lag goes on, so they are written now, and a crash loses none
  // of them.
  std::size_t passed = 0;
  uint64_t frames = 0;
  while (passed < held_.size() && (held_[passed].lag > least[passed] + margin + draining_near ||
                                   highest_after[passed] > held_[passed].lag + margin || held_[passed].mid_backlog))
    frames += held_[passed++].frames;
  if (passed == 0) return;
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(passed));
  held_frames_ -= frames;
  write(frames, out);
}

std::size_t TrackClock::drained_at(std::size_t start, std::size_t from, double level) const {
  // The backlog's last stretch down to its level, back from the paced stretch.
  std::size_t near = start;
  while (near > from && held_[near - 1].lag <= level + 2 * draining_near && held_[near - 1].lag >= level - tolerance())
    --near;
  std::size_t drained = start;
  if (held_[start].at - held_[near].at >= burst_gap) {
    // A backlog drained at a pace ends where that pace leads to the lag the paced stretch keeps on average,
    // which the jitter of delivery lets the backlog's fragments reach a while before.
    const Instant zero = held_[near].at;
    double count = 0.0, sum_t = 0.0, sum_lag = 0.0, sum_tt = 0.0, sum_tlag = 0.0;
    for (std::size_t index = near; index < start; ++index) {
      const double t = Seconds(held_[index].at - zero).count();
      count += 1.0;
      sum_t += t;
      sum_lag += held_[index].lag;
      sum_tt += t * t;
      sum_tlag += t * held_[index].lag;
    }
    const double slope = (count * sum_tlag - sum_t * sum_lag) / (count * sum_tt - sum_t * sum_t);
    if (slope < 0.0) {
      const double drained_by = (paced_level(start) - (sum_lag - slope * sum_t) / count) / slope;
      drained = near;
      while (drained + 1 < held_.size() && Seconds(held_[drained].at - zero).count() < drained_by) ++drained;
    }
  }
  // Never among fragments read one right after another: they are one read of the backlog.
  while (drained > 0 && drained + 1 < held_.size() && held_[drained].at - held_[drained - 1].at < burst_gap) ++drained;
  return drained;
}

double TrackClock::paced_level(std::size_t start) const {
  const double level = least_lags()[start];
  std::vector<double> paced;
  for (std::size_t index = start; index < held_.size(); ++index) {
    if (held_[index].lag <= level + tolerance()) paced.push_back(held_[index].lag);
  }
  // The later half: the earlier may still hold the last of a backlog that drains within the tolerance.
  const auto later = paced.begin() + static_cast<std::ptrdiff_t>(paced.size() / 2);
  return std::accumulate(later, paced.end(), 0.0) / static_cast<double>(paced.end() - later);
}

void TrackClock::release(Steps& out, bool tail_settled) {
  const std::vector<double> least = least_lags();
  const PacedRuns runs = paced_runs(least);
  std::vector<std::size_t> drained;
  for (const std::size_t start : runs.starts) {
    if (start == runs.tail && !tail_settled) break;
    const std::size_t from = drained.empty() ? 0 : drained.back();
    drained.push_back(std::max(from, drained_at(start, from, least[start])));
  }
  // The lag that the silence written so far makes up for: each paced stretch shows what was missing before it.
  double made_up = latency();
  for (std::size_t index = 0; index < held_.size(); ++index) {
    if (std::ranges::binary_search(drained, index) && least[index] - made_up > tolerance()) {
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
  if (first_read_) place_first_read(out);
  if (!held_.empty()) release(out, false);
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
