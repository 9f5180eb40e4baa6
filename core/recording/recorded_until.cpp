#include "core/recording/recorded_until.hpp"

#include "core/log.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace minutari::recording {

namespace {

constexpr std::string_view log_target = "minutari_core::recording::recovery";

// Often enough that a kill leaves the track's end a fraction of a second short of the figure at most.
constexpr std::chrono::milliseconds mark_every{250};
// Longer than any recording: a figure beyond it was not written here.
constexpr double longest_recording = 7 * 24 * 3600.0;
// "0000012345.678\n": one width, so that each figure overwrites the last whole.
constexpr std::size_t figure_width = 15;

}  // namespace

std::filesystem::path recorded_until_path(const std::filesystem::path& mic_path) {
  std::filesystem::path path = mic_path;
  // "<id>.mic.wav" → "<id>.until"
  return path.replace_extension().replace_extension(".until");
}

void RecordedUntil::mark(const std::filesystem::path& mic_path, double seconds) {
  const auto now = std::chrono::steady_clock::now();
  const auto path = recorded_until_path(mic_path);
  if (path != path_) {
    end();
    path_ = path;
    auto created = audio::OutputFile::create(path);
    if (created) file_ = std::move(*created);
    else MINUTARI_LOG_WARN("how far the recording got cannot be kept in {}: {}", path.string(), created.error().text());
  } else if (now - written_at_ < mark_every) {
    return;
  }
  if (!file_) return;
  written_at_ = now;
  const std::string figure = fmt::format("{:014.3f}\n", std::clamp(seconds, 0.0, longest_recording));
  // A figure that did not go out is written again at the next mark.
  (void)file_->write_at(0, std::as_bytes(std::span(figure)));
}

void RecordedUntil::end() {
  file_.reset();
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  path_.clear();
}

std::optional<double> read_recorded_until(const std::filesystem::path& mic_path) {
  std::ifstream in(recorded_until_path(mic_path), std::ios::binary);
  std::array<char, figure_width> text{};
  if (!in.read(text.data(), text.size())) return std::nullopt;
  double seconds = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size() - 1, seconds);
  if (error != std::errc{} || end != text.data() + text.size() - 1 || text.back() != '\n') return std::nullopt;
  if (!std::isfinite(seconds) || seconds < 0.0 || seconds > longest_recording) return std::nullopt;
  return seconds;
}

}  // namespace minutari::recording
