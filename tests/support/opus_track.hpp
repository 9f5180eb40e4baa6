#pragma once

#include "tests/support/ogg_pages.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A track file taken apart with the tests' own Ogg reader.
namespace minutari::test {

struct AudioPacket {
  int duration = 0;  // in 48 kHz frames, as libopus reads the packet's table of contents
  int64_t granule = -1;
  bool end_of_stream = false;
};

struct TrackLayout {
  std::string page_error;  // empty when the whole file parsed as pages with good checksums
  std::vector<OggPage> pages;
  int version = 0;
  int channels = 0;
  int pre_skip = 0;
  uint32_t input_rate = 0;
  int output_gain = 0;
  int mapping_family = -1;
  std::string vendor;
  uint32_t comment_count = 0;
  std::vector<AudioPacket> audio;
};

TrackLayout inspect_track(const std::filesystem::path& file);

}  // namespace minutari::test
