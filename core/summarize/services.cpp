#include "core/summarize/services.hpp"

#include "core/models/local_models.hpp"

namespace minutari::summarize {
namespace {

class SwitchedOff final : public Services {
 public:
  Status summarize_meeting(const std::string&, const ProgressCallback&) const override {
    return fail("summarization is disabled in settings");
  }
  Result<unsigned> identify_speakers(const std::string&, const ProgressCallback&) const override { return 0u; }
  Result<unsigned> suggest_categories(const std::string&, const ProgressCallback&) const override { return 0u; }
  ModelState variant_status(settings::QwenModel variant) const override {
    return static_cast<ModelState>(models::local_llm::variant_status(static_cast<uint8_t>(variant)));
  }
};

}  // namespace

std::shared_ptr<const Services> services() {
  static const auto* switched_off = new std::shared_ptr<const Services>(std::make_shared<SwitchedOff>());
  return *switched_off;
}

}  // namespace minutari::summarize
