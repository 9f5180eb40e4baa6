#pragma once

#include "core/summarize/services.hpp"
#include "core/transcribe/state.hpp"
#include "tests/support/gate.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace minutari::test {

// Summaries that answer from a script. Each call first reports `fractions` in turn and notes the job's
// progress after each; a summary waits at `gate` when there is one.
class ScriptedSummaries final : public summarize::Services {
 public:
  Status summary;
  Result<unsigned> speakers = 0u;
  Result<unsigned> categories = 0u;
  std::vector<float> fractions;
  std::optional<settings::QwenModel> ready_variant;
  std::shared_ptr<Gate> gate;

  // "summary <id>", "speakers <id>", "categories <id>", in call order.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<float> progress_seen() const {
    std::lock_guard lock(mutex_);
    return progress_seen_;
  }

  Status summarize_meeting(const std::string& id, const summarize::ProgressCallback& progress) const override {
    if (gate) gate->pass();
    report("summary " + id, progress);
    return summary;
  }
  Result<unsigned> identify_speakers(const std::string& id,
                                     const summarize::ProgressCallback& progress) const override {
    report("speakers " + id, progress);
    return speakers;
  }
  Result<unsigned> suggest_categories(const std::string& id,
                                      const summarize::ProgressCallback& progress) const override {
    report("categories " + id, progress);
    return categories;
  }
  summarize::ModelState variant_status(settings::QwenModel variant) const override {
    return variant == ready_variant ? summarize::ModelState::ready : summarize::ModelState::absent;
  }

 private:
  void report(std::string call, const summarize::ProgressCallback& progress) const {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    for (const float fraction : fractions) {
      progress(fraction);
      progress_seen_.push_back(transcribe::progress());
    }
  }

  mutable std::mutex mutex_;
  mutable std::vector<std::string> calls_;
  mutable std::vector<float> progress_seen_;
};

}  // namespace minutari::test
