#include "core/interface/playback.hpp"

#include "core/paths.hpp"
#include "core/text.hpp"

namespace minutari::interface {

std::string playback_mic_path(std::string_view mic_track) {
  const auto clean = paths::clean_mic_path(paths::path(std::string(mic_track)));
  if (paths::exists_following_links(clean)) return text::valid_utf8(clean.native());
  return text::valid_utf8(mic_track);
}

}  // namespace minutari::interface
