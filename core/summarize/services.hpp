#pragma once

#include "core/error.hpp"
#include "core/settings.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the transcription worker and its queue use of the summaries: the summary itself, the speaker-name and
// category suggestions that follow it, and whether a local summary model is on disk.
namespace minutari::summarize {

// A fraction 0..1 of the call's own work.
using ProgressCallback = std::function<void(float fraction)>;

// Calls `progress` when there is one.
inline void report(const ProgressCallback& progress, float fraction) {
  if (progress) progress(fraction);
}

enum class ModelState : uint8_t { absent = 0, downloading = 1, ready = 2, failed = 3 };

class Services {
 public:
  virtual ~Services() = default;

  // Summarises the meeting and stores the summary; the caller only needs to know whether that worked.
  virtual Status summarize_meeting(const std::string& meeting_id, const ProgressCallback& progress) const = 0;
  // The number of speaker-name suggestions stored.
  virtual Result<unsigned> identify_speakers(const std::string& meeting_id,
                                             const ProgressCallback& progress) const = 0;
  // The number of tag and folder suggestions stored.
  virtual Result<unsigned> suggest_categories(const std::string& meeting_id,
                                              const ProgressCallback& progress) const = 0;
  virtual ModelState variant_status(settings::QwenModel variant) const = 0;
};

// The summaries through the back end the settings choose, and the local models' real state.
std::shared_ptr<const Services> services();

}  // namespace minutari::summarize
