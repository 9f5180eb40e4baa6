#pragma once

#include <optional>
#include <string>
#include <string_view>

// API keys of the cloud services, by provider ("openai", "anthropic", or any other name). They live only in
// memory: the application pushes them at every launch and after each change, and nothing here writes or logs
// them.
namespace minutari::settings {

// A non-empty key replaces the provider's key; an empty one removes it. Neither text is trimmed or checked.
void set_api_key(std::string_view provider, std::string_view key);
std::optional<std::string> get_api_key(std::string_view provider);
bool has_api_key(std::string_view provider);

}  // namespace minutari::settings
