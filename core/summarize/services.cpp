#include "core/summarize/services.hpp"

#include "core/models/local_models.hpp"
#include "core/summarize/categorize.hpp"
#include "core/summarize/meeting_summary.hpp"
#include "core/summarize/speakers.hpp"

namespace minutari::summarize {
namespace {

class ChosenBackend final : public Services {
 public:
  Status summarize_meeting(const std::string& meeting_id, const ProgressCallback& progress) const override {
    auto summary = summarize::summarize_meeting(meeting_id, progress);
    if (!summary) return std::unexpected(std::move(summary.error()));
    return {};
  }
  Result<unsigned> identify_speakers(const std::string& meeting_id, const ProgressCallback& progress) const override {
    return speakers::identify_speakers(meeting_id, progress);
  }
  Result<unsigned> suggest_categories(const std::string& meeting_id, const ProgressCallback& progress) const override {
    return categorize::suggest_categories(meeting_id, progress);
  }
  ModelState variant_status(settings::QwenModel variant) const override {
    return static_cast<ModelState>(models::local_llm::variant_status(static_cast<uint8_t>(variant)));
  }
};

}  // namespace

std::shared_ptr<const Services> services() {
  static const auto* chosen = new std::shared_ptr<const Services>(std::make_shared<ChosenBackend>());
  return *chosen;
}

}  // namespace minutari::summarize
