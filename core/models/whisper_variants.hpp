#pragma once

#include "core/error.hpp"
#include "core/models/download_slot.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The download state of each Whisper variant, as the settings' model list shows it. A variant is a set of
// files; it is ready when every one of them is on disk at or above its floor.
namespace minutari::models {

// Process-wide, created on first use and never destroyed: detached download threads write them.
std::array<DownloadSlot, whisper_variant_count>& VARIANT_STATES();

// The code of the settings' `whisper_model`.
uint8_t active_variant();

// The variant's code, re-derived from its files unless a download is running or the last one failed.
uint8_t variant_status(uint8_t variant);
float variant_progress(uint8_t variant);
// "" when there is none.
std::string variant_last_error(uint8_t variant);
// The bytes of the variant's files on disk, without any floor test; missing files count 0.
uint64_t variant_size_bytes(uint8_t variant);

// Whether every file of the variant is on disk at or above its floor, whatever a download is doing.
bool variant_on_disk(uint8_t variant);

// The ready variants smaller than `variant`, largest memory need first.
std::vector<uint8_t> smaller_ready_variants(uint8_t variant);

// Fetches the variant's missing files one after the other; `progress` sees the fraction of the variant's
// bytes, each file weighted by its size. Tells the listener when it succeeds.
Status ensure_variant(uint8_t variant, const Progress& progress);

// `ensure_variant` for a job that needs the variant now, on the calling thread: while it runs and after it
// failed, the variant's state says so, as for a download the user started.
Status ensure_variant_for_use(uint8_t variant, const Progress& progress);

// Called with the variant each time `ensure_variant` has made sure of it, on the thread that called that;
// so whoever waits for a model learns it is there without this layer knowing who. One listener; a later one
// replaces it.
void on_variant_ready(std::function<void(uint8_t variant)> listener);

// Starts the variant's download on a detached thread of its own and returns at once.
Status start_variant_download(uint8_t variant);

}  // namespace minutari::models
