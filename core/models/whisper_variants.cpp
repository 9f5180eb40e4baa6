#include "core/models/whisper_variants.hpp"

#include "core/settings.hpp"

#include <algorithm>
#include <mutex>

namespace minutari::models {
namespace {

DownloadSlot& slot_for(uint8_t variant) { return VARIANT_STATES()[variant < whisper_variant_count ? variant : 0]; }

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

}  // namespace

std::array<DownloadSlot, whisper_variant_count>& VARIANT_STATES() {
  static auto* slots = new std::array<DownloadSlot, whisper_variant_count>;
  return *slots;
}

uint8_t active_variant() { return static_cast<uint8_t>(settings::current().whisper_model); }

uint8_t variant_status(uint8_t variant) {
  return slot_for(variant).status([variant] { return variant_on_disk(variant); });
}

float variant_progress(uint8_t variant) { return slot_for(variant).progress(); }

std::string variant_last_error(uint8_t variant) { return slot_for(variant).last_error(); }

uint64_t variant_size_bytes(uint8_t variant) {
  uint64_t total = 0;
  for (const auto& file : files_of(whisper_spec(variant))) total += size_on_disk(file);
  return total;
}

bool variant_on_disk(uint8_t variant) {
  return std::ranges::all_of(files_of(whisper_spec(variant)),
                             [](const ModelFile& file) { return complete_on_disk(file); });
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

Status ensure_variant_for_use(uint8_t variant, const Progress& progress) {
  return slot_for(variant).run_here({.kind = "whisper", .model_id = whisper_spec(variant).model_id},
                                    [&](const Progress& slot_progress) {
                                      return ensure_variant(variant, [&](float fraction) {
                                        slot_progress(fraction);
                                        progress(fraction);
                                      });
                                    });
}

void on_variant_ready(std::function<void(uint8_t variant)> listener) {
  const std::lock_guard guard(READY_LISTENER().mutex);
  READY_LISTENER().listener = std::move(listener);
}

Status start_variant_download(uint8_t variant) {
  return slot_for(variant).start({.kind = "whisper", .model_id = whisper_spec(variant).model_id},
                                 [variant](const Progress& progress) { return ensure_variant(variant, progress); });
}

}  // namespace minutari::models
