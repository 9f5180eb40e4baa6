#pragma once

// Speech made at run time with espeak-ng and sox, as processing audio (16 kHz mono floats). Header-only so the
// benchmarks, which link only the core, can use it as well as the tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace minutari::test {

// `text` and `voice` are fixed strings of the tests: plain words without quotes.
inline std::vector<float> synthesized_speech(const std::filesystem::path& folder, const std::string& text,
                                             const std::string& voice = "en-us") {
  static int counter = 0;
  const std::string stem = (folder / ("speech" + std::to_string(counter++))).string();
  const std::string command = "espeak-ng -v " + voice + " -w '" + stem + ".wav' '" + text + "' && sox '" + stem +
                              ".wav' -r 16000 -c 1 -b 32 -e floating-point -t raw '" + stem + ".f32'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("speech synthesis failed: " + command);
  std::ifstream in(stem + ".f32", std::ios::binary);
  std::vector<float> samples(std::filesystem::file_size(stem + ".f32") / sizeof(float));
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
  return samples;
}

// Far-end speech through a small room: a direct path and a few decaying reflections at `gain`, arriving
// `delay_from` samples late at the start and drifting linearly to `delay_to` at the end, as two clocks do.
inline std::vector<float> room_echo(const std::vector<float>& far_end, std::size_t delay_from, std::size_t delay_to,
                                    float gain) {
  struct Tap {
    std::size_t offset;
    float weight;
  };
  constexpr Tap taps[] = {{0, 1.0f}, {37, 0.45f}, {90, -0.3f}, {171, 0.2f}, {260, -0.12f}, {410, 0.07f}};
  std::vector<float> echo(far_end.size(), 0.0f);
  const double drift = far_end.empty() ? 0.0
                                       : (static_cast<double>(delay_to) - static_cast<double>(delay_from)) /
                                             static_cast<double>(far_end.size());
  for (std::size_t t = 0; t < far_end.size(); ++t) {
    const auto delay = static_cast<std::size_t>(static_cast<double>(delay_from) + drift * static_cast<double>(t));
    float sum = 0.0f;
    for (const Tap& tap : taps) {
      if (t >= delay + tap.offset) sum += tap.weight * far_end[t - delay - tap.offset];
    }
    echo[t] = gain * sum;
  }
  return echo;
}

// Copies `part` into `track` from `at` on, growing the track as needed.
inline void place(std::vector<float>& track, const std::vector<float>& part, std::size_t at) {
  if (track.size() < at + part.size()) track.resize(at + part.size(), 0.0f);
  for (std::size_t i = 0; i < part.size(); ++i) track[at + i] += part[i];
}

// Phrases spoken one after another, with a short breath between them, until `length` samples are filled;
// `next` is the phrase to start with and moves on with every phrase spoken.
inline std::vector<float> speak_in_turn(const std::vector<std::vector<float>>& phrases, std::size_t length,
                                        std::size_t& next) {
  std::vector<float> out;
  while (out.size() < length) {
    place(out, phrases[next++ % phrases.size()], out.size());
    out.resize(out.size() + 16000 / 3, 0.0f);
  }
  out.resize(length);
  return out;
}

}  // namespace minutari::test
