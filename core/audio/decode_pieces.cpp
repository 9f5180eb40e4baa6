#include "core/audio/decode_pieces.hpp"

#include "core/audio/resample.hpp"
#include "core/processors.hpp"

#include <opus/opus.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace minutari::audio {

namespace {

constexpr int rate = 48000;
constexpr int max_packet_frames = 5760;
// Decoders that start this long before a piece give the same samples as one that ran from the start, on
// most tracks after half a second; a stereo track took over three. A piece whose seam does not match is
// decoded again with a pre-roll four times as long, twice at most.
constexpr uint64_t first_pre_roll_frames = 3 * rate;
constexpr uint64_t pre_roll_growth = 4;
constexpr int decodings = 3;
// What two neighbouring pieces must both decode alike at their seam.
constexpr uint64_t seam_frames = rate;
constexpr uint64_t shortest_piece_frames = 60 * rate;
// The resampler's reach from an output's centre back into its input, and the first centre.
constexpr long long taps_before = 128;
constexpr long long first_centre = 3;

struct DestroyDecoder {
  void operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }
};

// Where the pieces begin and end, in packets and in output samples.
struct Plan {
  // Piece t decodes its own packets from first[t] up to first[t + 1], after a pre-roll; the seam after it
  // lies in packets first[t + 1] up to seam_end[t + 1].
  std::vector<std::size_t> first, seam_end;
  // Piece t writes output samples from output_from[t] up to output_from[t + 1].
  std::vector<std::size_t> output_from;
};

// The first packet that begins at or after `frame`.
std::size_t packet_at(const TrackPackets& track, uint64_t frame) {
  return static_cast<std::size_t>(
      std::partition_point(track.packets.begin(), track.packets.end(),
                           [&](const TrackPackets::Packet& packet) { return packet.first_frame < frame; }) -
      track.packets.begin());
}

std::optional<Plan> plan_pieces(const TrackPackets& track, unsigned pieces, std::size_t outputs) {
  const uint64_t total = track.packets.empty() ? 0 : track.packets.back().first_frame + track.packets.back().frames;
  pieces = static_cast<unsigned>(std::min<uint64_t>(pieces, total / shortest_piece_frames));
  if (pieces < 2) return std::nullopt;
  Plan plan;
  for (unsigned t = 0; t <= pieces; ++t) {
    const std::size_t first = t == pieces ? track.packets.size() : packet_at(track, total * t / pieces);
    const uint64_t start = first < track.packets.size() ? track.packets[first].first_frame : total;
    plan.first.push_back(first);
    plan.seam_end.push_back(packet_at(track, start + seam_frames));
    // Output samples whose filter input lies wholly from this packet on.
    const long long from = static_cast<long long>(start) - track.head.pre_skip;
    const long long output = t == 0 ? 0 : (from + taps_before - first_centre + 2) / 3;
    plan.output_from.push_back(t == pieces ? outputs : static_cast<std::size_t>(std::clamp<long long>(output, 0, static_cast<long long>(outputs))));
  }
  return plan;
}

// What a piece decodes at its two seams, to be held against its neighbours.
struct Seams {
  std::vector<int16_t> head, tail;
};

// Decodes piece t, after `pre_roll` frames, into its share of `output`; false when a packet fails or the piece
// falls short.
bool decode_piece(const TrackPackets& track, const Plan& plan, std::size_t t, uint64_t pre_roll,
                  std::span<float> output, Seams& seams) {
  const auto channels = static_cast<std::size_t>(track.head.channels);
  int status = OPUS_OK;
  std::unique_ptr<OpusDecoder, DestroyDecoder> decoder(opus_decoder_create(rate, track.head.channels, &status));
  if (!decoder || status != OPUS_OK || opus_decoder_ctl(decoder.get(), OPUS_SET_GAIN(track.head.output_gain)) != OPUS_OK)
    return false;
  const bool last = t + 2 == plan.first.size();
  const std::size_t end = last ? track.packets.size() : plan.seam_end[t + 1];
  Downsampler48kTo16k downsampler(static_cast<long long>(plan.output_from[t]));
  const uint64_t pre_skip = track.head.pre_skip;
  uint64_t wanted = static_cast<uint64_t>(downsampler.input_from()) + pre_skip;
  std::vector<int16_t> pcm(max_packet_frames * channels);
  std::vector<float> mono;
  std::size_t written = 0;
  const uint64_t start = track.packets[plan.first[t]].first_frame;
  for (std::size_t p = packet_at(track, start > pre_roll ? start - pre_roll : 0); p < end; ++p) {
    const TrackPackets::Packet& packet = track.packets[p];
    const int frames = opus_decode(decoder.get(), track.bytes.data() + packet.offset,
                                   static_cast<opus_int32>(packet.size), pcm.data(), max_packet_frames, 0);
    if (frames != packet.frames) return false;
    const std::span<const int16_t> decoded(pcm.data(), static_cast<std::size_t>(frames) * channels);
    if (t > 0 && p >= plan.first[t] && p < plan.seam_end[t]) seams.head.insert(seams.head.end(), decoded.begin(), decoded.end());
    if (!last && p >= plan.first[t + 1]) seams.tail.insert(seams.tail.end(), decoded.begin(), decoded.end());
    // The frames the track keeps, from the one the resampler waits for.
    const uint64_t from = std::max(packet.first_frame, wanted);
    const uint64_t to = std::min(packet.first_frame + static_cast<uint64_t>(frames), track.kept_end);
    if (from >= to || written == output.size()) continue;
    fold_to_mono(decoded.subspan((from - packet.first_frame) * channels, (to - from) * channels), track.head.channels, mono);
    written += downsampler.push(mono, output.subspan(written));
    wanted = to;
  }
  return written == output.size();
}

// `count` zeroed samples, their pages asked for as huge pages before anything touches them: an hour of
// processing audio faulted in a small page at a time took over a second on a virtual machine, before any
// decoding could start. The advice is only that; where it is refused, small pages serve.
std::vector<float> zeroed_samples(std::size_t count) {
  std::vector<float> samples;
  samples.reserve(count);
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<uintptr_t>(samples.data()) + page - 1) / page * page;
  const auto end = reinterpret_cast<uintptr_t>(samples.data() + count) / page * page;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  samples.resize(count);
  return samples;
}

}  // namespace

void fold_to_mono(std::span<const int16_t> frames, int channels, std::vector<float>& mono) {
  constexpr float scale = 1.0f / 32767.0f;
  const auto width = static_cast<std::size_t>(channels);
  const std::size_t count = frames.size() / width;
  mono.resize(count);
  for (std::size_t frame = 0; frame < count; ++frame) {
    float sum = 0.0f;
    for (std::size_t channel = 0; channel < width; ++channel) sum += frames[frame * width + channel] * scale;
    mono[frame] = sum / static_cast<float>(channels);
  }
}

std::optional<TrackPackets> gather_packets(const std::filesystem::path& opus) {
  auto file = ogg_opus::open(opus);
  if (!file) return std::nullopt;
  ogg_opus::PacketReader reader(file->get());
  ogg_packet packet;
  const auto next = [&] {
    auto got = reader.next(packet);
    return got && *got;
  };
  if (!next()) return std::nullopt;
  const auto head = ogg_opus::parse_head(packet);
  if (!head || !next() || !ogg_opus::is_tags(packet)) return std::nullopt;
  TrackPackets track{.head = *head};
  uint64_t decoded = 0;
  for (;;) {
    // A stream that stops without its end-of-stream packet is left to the one-pass decoder.
    if (!next() || packet.bytes <= 0) return std::nullopt;
    const int frames = opus_packet_get_nb_samples(packet.packet, static_cast<opus_int32>(packet.bytes), rate);
    if (frames <= 0 || frames > max_packet_frames) return std::nullopt;
    track.packets.push_back({track.bytes.size(), static_cast<std::size_t>(packet.bytes), decoded, frames});
    track.bytes.insert(track.bytes.end(), packet.packet, packet.packet + packet.bytes);
    decoded += static_cast<uint64_t>(frames);
    if (packet.e_o_s) {
      // The end is trimmed to the final granule position, within the last packet only.
      const bool trims = packet.granulepos >= 0 && decoded > static_cast<uint64_t>(packet.granulepos);
      track.kept_end = trims ? decoded - std::min<uint64_t>(static_cast<uint64_t>(frames),
                                                            decoded - static_cast<uint64_t>(packet.granulepos))
                             : decoded;
      break;
    }
  }
  // Another link, or anything but the file's clean end, is the one-pass decoder's to read.
  auto after = reader.next(packet);
  if (!after || *after) return std::nullopt;
  return track;
}

std::optional<std::vector<float>> decode_in_pieces(const TrackPackets& track, unsigned pieces, unsigned threads) {
  const uint64_t kept = track.kept_end > track.head.pre_skip ? track.kept_end - track.head.pre_skip : 0;
  // The resampler's length rule: n input samples give ceil((n - 132) / 3) outputs.
  const std::size_t outputs = kept > 132 ? static_cast<std::size_t>((kept - 132 + 2) / 3) : 0;
  const auto plan = plan_pieces(track, pieces, outputs);
  if (!plan) return std::nullopt;
  const std::size_t count = plan->first.size() - 1;
  std::vector<float> output = zeroed_samples(outputs);
  std::vector<Seams> seams(count);
  std::vector<uint64_t> pre_roll(count, first_pre_roll_frames);
  std::vector<std::size_t> pending(count);
  for (std::size_t t = 0; t < count; ++t) pending[t] = t;
  for (int decoding = 0; decoding < decodings && !pending.empty(); ++decoding) {
    std::vector<char> decoded(pending.size(), 0);
    run_on_threads(pending.size(), threads, [&](std::size_t index) {
      const std::size_t t = pending[index];
      const std::size_t from = plan->output_from[t];
      seams[t] = {};
      decoded[index] = decode_piece(track, *plan, t, pre_roll[t],
                                    std::span(output).subspan(from, plan->output_from[t + 1] - from), seams[t]);
    });
    if (std::ranges::count(decoded, 0) > 0) return std::nullopt;
    pending.clear();
    for (std::size_t t = 1; t < count; ++t) {
      if (!seams[t].head.empty() && seams[t].head == seams[t - 1].tail) continue;
      pending.push_back(t);
      pre_roll[t] *= pre_roll_growth;
    }
  }
  if (!pending.empty()) return std::nullopt;
  return output;
}

}  // namespace minutari::audio
