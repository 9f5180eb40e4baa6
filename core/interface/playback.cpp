#include "core/interface/playback.hpp"

#include "core/paths.hpp"
#include "core/text.hpp"

namespace minutari::interface {

std::string playback_mic_path(std::string_view mic_track) {
  return text::valid_utf8(paths::playback_mic_track(paths::path(std::string(mic_track))).native());
}

}  // namespace minutari::interface
