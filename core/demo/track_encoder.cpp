#include "core/demo/track_encoder.hpp"

#include "core/audio/opus_writer.hpp"
#include "core/demo/synth.hpp"
#include "core/demo/timeline.hpp"

#include <sched.h>

#include <algorithm>
#include <string>

namespace minutari::demo {
namespace {

namespace fs = std::filesystem;

// The processors the scheduler lets this process use (what taskset or a container allows), at least one.
std::size_t usable_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return std::max(1U, std::thread::hardware_concurrency());
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&allowed)));
}

Status write_tracks(const SeedRecord& record, const fs::path& audio_folder) {
  const auto tracks = synthesize_tracks(record.key, record.segments, lay_out_transcript(record.segments));
  if (auto mic = audio::mono16k_f32_to_opus(tracks.mic, mic_track_path(audio_folder, record.key)); !mic) return mic;
  return audio::mono16k_f32_to_opus(tracks.sys, sys_track_path(audio_folder, record.key));
}

}  // namespace

fs::path mic_track_path(const fs::path& audio_folder, std::string_view key) {
  return audio_folder / (std::string(key) + ".mic.opus");
}

fs::path sys_track_path(const fs::path& audio_folder, std::string_view key) {
  return audio_folder / (std::string(key) + ".sys.opus");
}

TrackEncoder::TrackEncoder(std::span<const SeedRecord> records, fs::path audio_folder)
    : records_(records), audio_folder_(std::move(audio_folder)), done_(records.size()) {
  results_.reserve(done_.size());
  for (auto& promise : done_) results_.push_back(promise.get_future());
  const std::size_t threads = std::min(usable_processors(), records.size());
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TrackEncoder::~TrackEncoder() {
  stopping_ = true;
  workers_.clear();  // joins
}

Status TrackEncoder::wait_for(std::size_t index) { return results_.at(index).get(); }

void TrackEncoder::work() {
  while (!stopping_) {
    const std::size_t index = next_++;
    if (index >= records_.size()) return;
    done_[index].set_value(write_tracks(records_[index], audio_folder_));
  }
}

}  // namespace minutari::demo
