#include "core/interface/summaries.hpp"

#include "core/summarize/cloud.hpp"
#include "core/summarize/prompts.hpp"

namespace minutari::interface {

std::string default_summary_prompt() { return std::string(summarize::prompt::builtin_summary_prompt); }

std::string default_speaker_id_prompt() { return std::string(summarize::prompt::builtin_speaker_id_prompt); }

std::string default_category_prompt() { return std::string(summarize::prompt::builtin_category_prompt); }

std::string local_server_autodetect() { return summarize::cloud::autodetect_local_server().value_or(""); }

std::vector<std::string> local_server_list_models(std::string_view base_url) {
  return summarize::cloud::list_server_models(base_url).value_or(std::vector<std::string>{});
}

}  // namespace minutari::interface
