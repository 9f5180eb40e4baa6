#include "core/demo/track_encoder.hpp"

#include "core/audio/opus_writer.hpp"
#include "core/demo/synth.hpp"
#include "core/demo/timeline.hpp"
#include "core/processors.hpp"

#include <algorithm>
#include <string>

namespace minutari::demo {
namespace {

namespace fs = std::filesystem;

// At least one, however the processors are counted.
std::size_t worker_threads() {
  return usable_processors().value_or(std::max(1U, std::thread::hardware_concurrency()));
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
  const std::size_t threads = std::min(worker_threads(), records.size());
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
