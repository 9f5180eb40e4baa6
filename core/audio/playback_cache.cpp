#include "core/audio/playback_cache.hpp"

#include "core/audio/cache_bound.hpp"
#include "core/little_endian.hpp"
#include "core/settings.hpp"
#include "core/audio/opus_reader.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/file_io.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <optional>
#include <string>

namespace minutari::audio {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view log_target = "minutari_core::audio::playback";

// Whether `cached` was written at or after `track`'s last change; false when either cannot be examined.
bool up_to_date(const fs::path& cached, const fs::path& track) {
  std::error_code cached_error, track_error;
  const auto cached_time = fs::last_write_time(cached, cached_error);
  const auto track_time = fs::last_write_time(track, track_error);
  return !cached_error && !track_error && cached_time >= track_time;
}

// The stored peaks when they are current and hold exactly `buckets` values.
std::optional<std::vector<float>> stored_peaks(const fs::path& peaks, const fs::path& track, uint32_t buckets) {
  if (!up_to_date(peaks, track)) return std::nullopt;
  std::error_code error;
  if (fs::file_size(peaks, error) != std::size_t{4} * buckets || error) return std::nullopt;
  auto bytes = file_io::read_whole(peaks);
  if (!bytes || bytes->size() != std::size_t{4} * buckets) return std::nullopt;
  return floats_from_le_bytes(std::as_bytes(std::span(*bytes)));
}

void store_peaks(const fs::path& peaks, std::span<const float> values) {
  std::string bytes(values.size() * 4, '\0');
  for (std::size_t i = 0; i < values.size(); ++i)
    store_le(reinterpret_cast<unsigned char*>(bytes.data()) + 4 * i, std::bit_cast<uint32_t>(values[i]));
  if (auto stored = file_io::replace_atomically(peaks, bytes); !stored)
    MINUTARI_LOG_WARN("could not store peaks {}: {}", peaks.string(), stored.error().text());
}

}  // namespace

Result<fs::path> cache_file_for(const fs::path& track, std::string_view extension) {
  const auto name = track.filename();
  if (name.empty() || name == "." || name == "..") return fail("opus path has no file name: " + track.string());
  auto folder = paths::audio_cache_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  auto file = *folder / name.stem();
  file += extension;
  return file;
}

Result<fs::path> playback_wav_for_opus(const fs::path& track) {
  auto copy = cache_file_for(track, ".wav");
  if (!copy) return copy;
  if (up_to_date(*copy, track)) {
    mark_used(*copy);
    return copy;
  }
  if (auto decoded = opus_to_wav(track, *copy); !decoded) return std::unexpected(std::move(decoded.error()));
  keep_within(copy->parent_path(), settings::playback_cache_limit_bytes(), *copy);
  return copy;
}

Result<std::vector<float>> waveform_buckets(const fs::path& track, uint32_t buckets) {
  buckets = std::max(buckets, 1u);
  auto peaks_file = cache_file_for(track, ".peaks");
  if (!peaks_file) return std::unexpected(std::move(peaks_file.error()));
  if (auto stored = stored_peaks(*peaks_file, track, buckets)) return std::move(*stored);

  auto copy = playback_wav_for_opus(track);
  if (!copy) return std::unexpected(std::move(copy.error()));
  auto peaks = wav_peaks(*copy, buckets);
  if (peaks) store_peaks(*peaks_file, *peaks);
  return peaks;
}

Result<std::vector<float>> wav_peaks(const fs::path& wav, uint32_t buckets) {
  buckets = std::max(buckets, 1u);
  auto reader = WavReader::open(wav);
  if (!reader) return std::unexpected(std::move(reader.error()));
  const std::size_t channels = std::max<std::size_t>(reader->format().channels, 1);
  const uint64_t frames = reader->sample_count() / channels;
  const uint64_t per_bucket = std::max<uint64_t>(frames / buckets, 1);

  std::vector<float> peaks(buckets, 0.0f);
  // Whole frames per read, so that a frame never straddles two reads.
  std::vector<int16_t> chunk(channels * 4096);
  uint64_t frame = 0;
  for (;;) {
    auto got = reader->read_i16(chunk);
    if (!got) return std::unexpected(std::move(got.error()));
    if (*got == 0) break;
    for (std::size_t start = 0; start + channels <= *got; start += channels, ++frame) {
      int peak = 0;
      for (std::size_t c = 0; c < channels; ++c) peak = std::max(peak, std::abs(int{chunk[start + c]}));
      auto& bucket = peaks[std::min<uint64_t>(frame / per_bucket, buckets - 1)];
      bucket = std::max(bucket, static_cast<float>(peak / 32767.0));
    }
  }
  return peaks;
}

}  // namespace minutari::audio
