#include "core/interface/microphone.hpp"

#include "core/capture/mic.hpp"
#include "core/paths.hpp"

#include <fmt/format.h>

#include <chrono>

namespace minutari::interface {

namespace {

int64_t unix_seconds_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

}  // namespace

std::string mic_input_devices() { return fmt::format("{}", fmt::join(capture::recorder().list_inputs(), "\n")); }

std::string mic_selected_input_device() { return capture::recorder().selected().value_or(""); }

CoreResult mic_start() {
  auto folder = paths::audio_dir();
  if (!folder) return {.message = folder.error().text(), .ok = false};
  const auto wav = *folder / fmt::format("mic-{}.wav", unix_seconds_now());
  if (auto started = capture::recorder().start(wav); !started) return {.message = started.error().text(), .ok = false};
  return {.message = paths::path_text(wav), .ok = true};
}

CoreResult mic_stop() {
  return core_result(capture::recorder().stop(), [](const std::optional<std::filesystem::path>& wav) {
    return wav ? paths::path_text(*wav) : std::string();
  });
}

std::optional<std::string> mic_path() {
  auto current = capture::recorder().current_path();
  if (!current) return std::nullopt;
  return paths::path_text(*current);
}

bool mic_is_recording() { return capture::recorder().capturing(); }

float mic_level() { return capture::recorder().level(); }

}  // namespace minutari::interface
