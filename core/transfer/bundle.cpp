#include "core/transfer/bundle.hpp"

namespace minutari::transfer {

std::string mic_entry_name(std::string_view meeting_id) { return "audio/" + std::string(meeting_id) + ".mic.opus"; }
std::string sys_entry_name(std::string_view meeting_id) { return "audio/" + std::string(meeting_id) + ".sys.opus"; }
std::string clean_mic_entry_name(std::string_view meeting_id) {
  return "audio/" + std::string(meeting_id) + ".mic.clean.opus";
}
std::string video_entry_name(std::string_view meeting_id) {
  return "video/" + std::string(meeting_id) + ".window.mp4";
}

}  // namespace minutari::transfer
