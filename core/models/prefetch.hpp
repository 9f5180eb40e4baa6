#pragma once

#include "core/error.hpp"
#include "core/models/catalogue.hpp"
#include "core/models/download.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// The default prefetch the application runs at start-up: the chosen Whisper variant, the speech
// segmentation model and the chosen speaker-embedding model, fetched on the caller's thread.
namespace minutari::models {

enum PrefetchCode : uint8_t {
  prefetch_idle = 0,
  prefetch_checking = 1,
  prefetch_downloading = 2,
  // Part of the codes the interface passes on; never written.
  prefetch_verifying = 3,
  prefetch_done = 4,
  prefetch_failed = 5,
};

// The prefetch's code and the full text of its last failure, behind one lock.
struct PrefetchState {
  std::mutex mutex;
  uint8_t code = prefetch_idle;
  std::optional<std::string> last_error;
};

// Process-wide, created on first use and never destroyed.
PrefetchState& DOWNLOAD_STATE();
// The prefetch's progress 0..1: the bits of a 32-bit float.
std::atomic<uint32_t>& DOWNLOAD_PROGRESS_BITS();

// "" when there is none.
std::string download_last_error();

// Makes sure Whisper variant `whisper_variant`, the segmentation model and speaker-embedding row
// `embedding_row` are on disk; blocks until done and returns the Whisper files' paths.
Result<WhisperPaths> prefetch(uint8_t whisper_variant, uint8_t embedding_row);

// `prefetch` of the variant and the speaker-embedding model the settings name.
Result<WhisperPaths> prefetch_default();

}  // namespace minutari::models
