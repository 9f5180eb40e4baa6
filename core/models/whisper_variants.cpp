#include "core/models/whisper_variants.hpp"

#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/settings.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace minutari::models {
namespace {

namespace fs = std::filesystem;

std::size_t slot_of(uint8_t variant) { return variant < whisper_variant_count ? variant : 0; }

bool complete_on_disk(const fs::path& folder, const WhisperModelSpec& spec) {
  return std::ranges::all_of(files_of(spec), [&](const ModelFile& file) {
    std::error_code error;
    const uint64_t size = fs::file_size(folder / file.name, error);
    return !error && size >= file.floor;
  });
}

struct ReadyListener {
  std::mutex mutex;
  std::function<void(uint8_t)> listener;
};

ReadyListener& READY_LISTENER() {
  static auto* listener = new ReadyListener;
  return *listener;
}

void tell_ready(uint8_t variant) {
  std::function<void(uint8_t)> listener;
  {
    const std::lock_guard guard(READY_LISTENER().mutex);
    listener = READY_LISTENER().listener;
  }
  if (listener) listener(variant);
}

void run_variant_download(uint8_t variant) {
  const auto& spec = whisper_spec(variant);
  name_this_thread("whisper-dl-" + std::string(spec.model_id));
  auto& progress = VARIANT_PROGRESS()[slot_of(variant)];
  auto& slot = VARIANT_STATES()[slot_of(variant)];
  const auto ensured = ensure_variant(variant, [&](float fraction) { progress.store(fraction); });
  if (ensured) {
    {
      const std::lock_guard guard(slot.mutex);
      slot.code = variant_ready;
      slot.last_error.reset();
    }
    progress.store(1.0F);
    return;
  }
  const std::string message = ensured.error().text();
  MINUTARI_LOG_ERROR("whisper variant download ({}): {}", spec.model_id, message);
  const std::lock_guard guard(slot.mutex);
  slot.code = variant_failed;
  slot.last_error = message;
}

}  // namespace

std::array<DownloadSlot, whisper_variant_count>& VARIANT_STATES() {
  static auto* slots = new std::array<DownloadSlot, whisper_variant_count>;
  return *slots;
}

std::array<std::atomic<float>, whisper_variant_count>& VARIANT_PROGRESS() {
  static auto* progress = new std::array<std::atomic<float>, whisper_variant_count>{};
  return *progress;
}

uint8_t active_variant() { return static_cast<uint8_t>(settings::current().whisper_model); }

uint8_t variant_status(uint8_t variant) {
  auto& slot = VARIANT_STATES()[slot_of(variant)];
  uint8_t code = 0;
  {
    const std::lock_guard guard(slot.mutex);
    code = slot.code;
    if (code == variant_downloading || code == variant_failed) return code;
  }
  const auto folder = paths::models_dir();
  if (!folder) return code;
  const bool complete = complete_on_disk(*folder, whisper_spec(variant));
  const std::lock_guard guard(slot.mutex);
  // A download may have started while the files were looked at; its state wins.
  if (slot.code != variant_downloading) {
    slot.code = complete ? variant_ready : variant_absent;
    if (complete) VARIANT_PROGRESS()[slot_of(variant)].store(1.0F);
  }
  return slot.code;
}

float variant_progress(uint8_t variant) { return VARIANT_PROGRESS()[slot_of(variant)].load(); }

std::string variant_last_error(uint8_t variant) { return VARIANT_STATES()[slot_of(variant)].last_error_text(); }

uint64_t variant_size_bytes(uint8_t variant) {
  const auto folder = paths::models_dir();
  if (!folder) return 0;
  uint64_t total = 0;
  for (const auto& file : files_of(whisper_spec(variant))) {
    std::error_code error;
    const uint64_t size = fs::file_size(*folder / file.name, error);
    if (!error) total += size;
  }
  return total;
}

bool variant_on_disk(uint8_t variant) {
  const auto folder = paths::models_dir();
  return folder && complete_on_disk(*folder, whisper_spec(variant));
}

std::vector<uint8_t> smaller_ready_variants(uint8_t variant) {
  std::vector<uint8_t> candidates;
  switch (variant) {
    case 0: break;
    case 1: candidates = {0}; break;
    case 2: candidates = {0, 1}; break;
    case 3: candidates = {0, 1, 2}; break;
    default: candidates = {0, 1}; break;
  }
  std::erase_if(candidates, [](uint8_t candidate) { return variant_status(candidate) != variant_ready; });
  std::ranges::stable_sort(candidates, std::ranges::greater{},
                           [](uint8_t candidate) { return whisper_models[candidate].memory; });
  return candidates;
}

Status ensure_variant(uint8_t variant, const Progress& progress) {
  const auto files = files_of(whisper_spec(variant));
  uint64_t total = 0;
  for (const auto& file : files) total += file.floor;
  uint64_t done = 0;
  for (const auto& file : files) {
    const auto weighted = [&](float fraction) {
      const double bytes = static_cast<double>(done) + static_cast<double>(file.floor) * fraction;
      progress(static_cast<float>(std::clamp(bytes / static_cast<double>(total), 0.0, 1.0)));
    };
    if (auto ensured = ensure_file(file, weighted); !ensured) return std::unexpected(std::move(ensured.error()));
    done += file.floor;
  }
  tell_ready(variant);
  return {};
}

void on_variant_ready(std::function<void(uint8_t variant)> listener) {
  const std::lock_guard guard(READY_LISTENER().mutex);
  READY_LISTENER().listener = std::move(listener);
}

Status start_variant_download(uint8_t variant) {
  const auto& spec = whisper_spec(variant);
  auto& slot = VARIANT_STATES()[slot_of(variant)];
  uint8_t former = 0;
  {
    const std::lock_guard guard(slot.mutex);
    if (slot.code == variant_downloading) {
      return fail("whisper model " + std::string(spec.model_id) + " download already in progress");
    }
    former = slot.code;
    slot.code = variant_downloading;
    slot.last_error.reset();
  }
  VARIANT_PROGRESS()[slot_of(variant)].store(0.0F);
  try {
    std::thread([variant] { run_variant_download(variant); }).detach();
  } catch (const std::system_error& spawn_failure) {
    // Nothing will ever finish this download: give the slot back its former code.
    Error error = Error(spawn_failure.code().message()).context("spawn whisper download thread");
    const std::lock_guard guard(slot.mutex);
    slot.code = former;
    slot.last_error = error.text();
    return std::unexpected(std::move(error));
  }
  return {};
}

}  // namespace minutari::models
