#include "core/recording/recorded_until.hpp"

#include "core/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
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

RecordedUntil::~RecordedUntil() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void RecordedUntil::mark(const std::filesystem::path& mic_path, double seconds) {
  const auto now = std::chrono::steady_clock::now();
  const auto path = recorded_until_path(mic_path);
  if (path != path_) {
    end();
    path_ = path;
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
      MINUTARI_LOG_WARN("how far the recording got cannot be kept in {}: {}", path.string(),
                        std::error_code(errno, std::generic_category()).message());
    }
  } else if (now - written_at_ < mark_every) {
    return;
  }
  if (descriptor_ < 0) return;
  written_at_ = now;
  const std::string figure = fmt::format("{:014.3f}\n", std::clamp(seconds, 0.0, longest_recording));
  // A figure that did not go out is written again at the next mark.
  (void)::pwrite(descriptor_, figure.data(), figure.size(), 0);
}

void RecordedUntil::end() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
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
