#pragma once

// A synthetic call for echo cancellation: every minute the far side talks for 40 s, then the user talks from
// 42 s to 57 s, then both are quiet. The microphone hears the far side through a small room with a delay that
// drifts from 100 ms at the start to `final_delay` at the end, plus the user and a little noise.
// Header-only so the benchmarks can use it.

#include <cmath>
#include <random>

#include "tests/support/speech_fixture.hpp"

namespace minutari::test {

struct EchoMeeting {
  std::vector<float> microphone;
  std::vector<float> system;
  std::vector<float> near_end;  // what the user said, as the microphone heard it
  std::vector<bool> echo_only;  // only the far side's echo reaches the microphone (after 10 s of convergence)
  std::vector<bool> near_only;  // only the user talks
};

inline EchoMeeting make_echo_meeting(const std::filesystem::path& folder, std::size_t minutes,
                                     std::size_t final_delay = 1600) {
  constexpr std::size_t second = 16000;
  constexpr std::size_t minute = 60 * second;
  const char* far_lines[] = {
      "The quarterly figures look good and we should ship the release on Friday afternoon",
      "Marketing wants the new landing page live before the conference starts next week",
      "Please send me the updated budget so I can review it with the finance team",
      "We still have three open bugs in the payment flow that block the launch",
  };
  const char* near_lines[] = {"I agree with that plan and I will talk to the design team today",
                              "Can we move the review to Thursday morning instead"};
  std::vector<std::vector<float>> far_phrases, near_phrases;
  for (const char* line : far_lines) far_phrases.push_back(synthesized_speech(folder, line));
  for (const char* line : near_lines) near_phrases.push_back(synthesized_speech(folder, line, "en-gb+f3"));

  const std::size_t length = minutes * minute;
  EchoMeeting meeting;
  meeting.system.assign(length, 0.0f);
  meeting.near_end.assign(length, 0.0f);
  meeting.echo_only.assign(length, false);
  meeting.near_only.assign(length, false);
  std::size_t next_far = 0, next_near = 0;
  for (std::size_t start = 0; start < length; start += minute) {
    const auto far = speak_in_turn(far_phrases, 40 * second, next_far);
    std::copy(far.begin(), far.end(), meeting.system.begin() + static_cast<std::ptrdiff_t>(start));
    const auto near = speak_in_turn(near_phrases, 15 * second, next_near);
    for (std::size_t i = 0; i < near.size(); ++i) meeting.near_end[start + 42 * second + i] = 0.5f * near[i];
    for (std::size_t i = start == 0 ? 10 * second : 0; i < 40 * second; ++i) meeting.echo_only[start + i] = true;
    for (std::size_t i = 42 * second; i < 57 * second; ++i) meeting.near_only[start + i] = true;
  }
  const auto echo = room_echo(meeting.system, 1600, final_delay, 0.35f);
  std::mt19937 source(11);
  std::normal_distribution<float> noise(0.0f, 1e-4f);
  meeting.microphone.resize(length);
  for (std::size_t i = 0; i < length; ++i) meeting.microphone[i] = echo[i] + meeting.near_end[i] + noise(source);
  return meeting;
}

// How much quieter `after` is than `before` over the samples of `mask` from `from` on, in dB.
inline double reduction_db(const std::vector<float>& before, const std::vector<float>& after,
                           const std::vector<bool>& mask, std::size_t from = 0) {
  double energy_before = 0.0, energy_after = 0.0;
  for (std::size_t i = from; i < before.size(); ++i) {
    if (!mask[i]) continue;
    energy_before += static_cast<double>(before[i]) * before[i];
    energy_after += static_cast<double>(after[i]) * after[i];
  }
  return 10.0 * std::log10(energy_before / energy_after);
}

}  // namespace minutari::test
