#include "core/capture/missed_audio.hpp"

#include "core/audio/output_file.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/audio/wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <limits>

namespace minutari::capture {

namespace {

// A buffer this much later than the last one kept is kept too, however steady the delivery.
constexpr double kept_every = 0.1;
// A change of lag this large is kept at once: the shape of a draining backlog.
constexpr double lag_change_kept = 0.05;
// Less lost than this is delivery running late, not audio the meeting missed.
constexpr double shortest_missed = 1.0;
// How far above its settled lag a track may be and still count as drained: the jitter of delivery.
constexpr double drained_within = 0.1;
// How far back before a stall its latency is taken from.
constexpr double usual_latency_over = 10.0;
// How long a lag must hold after a stall before it counts as settled.
constexpr double settled_for = 1.0;
// How far ahead the least lag is looked for: longer than a backlog takes to drain, short enough that a device
// clock a tenth of a percent off the machine's moves the lag less than a backlog's draining does.
constexpr double least_over = 30.0;

// The frames copied per read while a track is rewritten.
constexpr std::size_t copy_frames = 4800;

}  // namespace

double boot_seconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ArrivalLog::lag(Arrival arrival) const {
  return arrival.at - arrivals_.front().at - static_cast<double>(arrival.frames) / sample_rate_;
}

void ArrivalLog::add(Arrival arrival) {
  if (!arrivals_.empty()) {
    const Arrival& last = arrivals_.back();
    if (arrival.at - last.at < kept_every && std::abs(lag(arrival) - lag(last)) < lag_change_kept) return;
  }
  arrivals_.push_back(arrival);
}

std::vector<MissedAudio> missed_audio(std::span<const Arrival> arrivals, uint32_t sample_rate) {
  const std::size_t count = arrivals.size();
  if (count < 2) return {};
  std::vector<double> lags(count);
  for (std::size_t i = 0; i < count; ++i)
    lags[i] = arrivals[i].at - arrivals.front().at - static_cast<double>(arrivals[i].frames) / sample_rate;
  // The least lag over the next while from each arrival on: the latency plus all the audio lost before it. Not
  // the least of the rest of the track, which a device whose clock runs a little fast against the machine's
  // takes lower over the hours, until a stall of seconds no longer shows.
  std::vector<double> least(count);
  std::deque<std::size_t> lowest;
  for (std::size_t i = count; i-- > 0;) {
    while (!lowest.empty() && lags[lowest.back()] >= lags[i]) lowest.pop_back();
    lowest.push_back(i);
    while (arrivals[lowest.front()].at - arrivals[i].at > least_over) lowest.pop_front();
    least[i] = lags[lowest.front()];
  }
  const auto first_within = [&](std::size_t from, double excess) {
    while (lags[from] > least[from] + excess) ++from;
    return from;
  };

  std::vector<MissedAudio> missed;
  std::size_t since_last_stall = 0;
  for (std::size_t stall = 1; stall < count; ++stall) {
    if (least[stall] - least[stall - 1] < shortest_missed / 2) continue;
    // The latency just before, as the least lag of the last moments since the stall before: the one arrival
    // before the stall may have come late.
    double before = lags[stall - 1];
    for (std::size_t i = stall - 1;
         i > since_last_stall && arrivals[stall - 1].at - arrivals[i - 1].at < usual_latency_over; --i)
      before = std::min(before, lags[i - 1]);
    since_last_stall = stall;
    if (least[stall] - before < shortest_missed) continue;
    // The backlog has drained where the lag is down to the level it keeps from then on. A backlog that drains
    // slowly comes near that level long before it gets there: its end lies where the pace of its last
    // stretch leads.
    const std::size_t near = first_within(stall, 2 * drained_within);
    const std::size_t nearer = first_within(near, drained_within);
    double drained_by = arrivals[nearer].at;
    if (arrivals[nearer].at > arrivals[near].at && lags[near] > lags[nearer]) {
      const double pace = (lags[near] - lags[nearer]) / (arrivals[nearer].at - arrivals[near].at);
      drained_by += (lags[nearer] - least[nearer]) / pace;
    }
    std::size_t drained = nearer;
    while (drained + 1 < count && arrivals[drained].at < drained_by) ++drained;
    if (arrivals.back().at - arrivals[drained].at < settled_for) continue;
    // The level once drained: a backlog slower than the while looked over is still draining at the stall.
    const double lost = least[drained] - before;
    if (lost < shortest_missed) continue;
    missed.push_back({.at = arrivals[drained - 1].frames,
                      .frames = static_cast<uint64_t>(std::llround(lost * sample_rate))});
  }
  return missed;
}

Status insert_silence(const std::filesystem::path& wav, std::span<const MissedAudio> missed) {
  MINUTARI_TRY_CTX(reader, audio::WavReader::open(wav), "cannot read " + wav.string());
  const auto channels = reader.format().channels;
  audio::PendingFile pending(wav);
  MINUTARI_TRY_CTX(file, audio::OutputFile::create(pending.temporary()), "cannot create " + pending.temporary().string());
  MINUTARI_TRY_CTX(writer, audio::WavWriter::begin(std::move(file), reader.format().sample_rate, channels),
                   "cannot write " + pending.temporary().string());
  std::vector<int16_t> chunk(copy_frames * channels);
  uint64_t copied = 0;
  const auto copy_until = [&](uint64_t frame) -> Status {
    while (copied < frame) {
      const auto frames = static_cast<std::size_t>(std::min<uint64_t>(copy_frames, frame - copied));
      const auto read = reader.read_i16(std::span(chunk.data(), frames * channels));
      if (!read) return std::unexpected(read.error());
      if (*read == 0) return {};
      if (auto written = writer.append_i16(std::span(chunk.data(), *read))) return std::unexpected(audio::error_from(written));
      copied += *read / channels;
    }
    return {};
  };
  for (const MissedAudio& stretch : missed) {
    if (auto copied_before = copy_until(stretch.at); !copied_before) return copied_before;
    if (auto written = writer.append_silence(stretch.frames * channels)) return std::unexpected(audio::error_from(written));
  }
  if (auto rest = copy_until(std::numeric_limits<uint64_t>::max()); !rest) return rest;
  if (auto finished = writer.finish(); !finished) return finished;
  // On the disk before the rename, so that a crash cannot leave an empty track in place of the recording.
  MINUTARI_TRY_CTX(written, audio::OutputFile::open_existing(pending.temporary()), "cannot write " + pending.temporary().string());
  if (auto synced = written.sync()) return std::unexpected(audio::error_from(synced));
  return pending.commit();
}

}  // namespace minutari::capture
