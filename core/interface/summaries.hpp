#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the settings ask of the summaries: the built-in prompts shown when the user's are empty, and the
// model servers on this machine.
namespace minutari::interface {

std::string default_summary_prompt();
std::string default_speaker_id_prompt();
std::string default_category_prompt();

// The first loopback server that answers; empty when none does.
std::string local_server_autodetect();
// The models the server offers; empty on any failure.
std::vector<std::string> local_server_list_models(std::string_view base_url);

}  // namespace minutari::interface
