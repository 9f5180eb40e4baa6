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

// A track as the recorder leaves it: `frames` of a tone, 48 kHz mono.
void write_tone_track(const std::filesystem::path& track, std::size_t frames);
// Every audio page's granule moved on by `frames`, as in a stream cut out of a longer one.
void shift_audio_granules(const std::filesystem::path& track, int64_t frames);
void set_final_granule(const std::filesystem::path& track, int64_t granule);

}  // namespace minutari::test
