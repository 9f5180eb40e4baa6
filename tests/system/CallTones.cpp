#include "tests/system/CallTones.h"

#include "tests/support/audio_signals.hpp"
#include "tests/system/Conversation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>

namespace minutari::system_test {

namespace {

constexpr int speechRate = 22050;
constexpr int tonesPerMinute = 12;
constexpr double toneEvery = 5.0;
// The first tone's length and how much longer each next one is: apart by more than a tenth of a second's
// measuring error, short of the five seconds between them.
constexpr double shortestTone = 0.15;
constexpr double toneLonger = 0.05;

double toneLength(int which) { return shortestTone + toneLonger * which; }

}  // namespace

QString tonedSpeech(const QTemporaryDir& dir, const QString& name, double hz) {
  std::vector<int16_t> samples(static_cast<std::size_t>(speechRate * toneEvery * tonesPerMinute));
  std::mt19937 noise(static_cast<unsigned>(hz));
  std::normal_distribution<double> murmur(0.0, 0.003);
  for (auto& sample : samples) sample = static_cast<int16_t>(std::lround(murmur(noise) * 32767));
  for (int which = 0; which < tonesPerMinute; ++which) {
    const auto from = static_cast<std::size_t>(which * toneEvery * speechRate);
    const auto count = static_cast<std::size_t>(toneLength(which) * speechRate);
    for (std::size_t at = 0; at < count; ++at)
      samples[from + at] = static_cast<int16_t>(std::lround(0.5 * 32767 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(at) / speechRate)));
  }
  return rawRecording(dir, name, samples);
}

std::vector<HeardTone> tonesIn(const QByteArray& bytes, int rate) {
  const std::span samples(reinterpret_cast<const int16_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()) / 2);
  const auto hundredth = static_cast<std::size_t>(rate / 100);
  // Stretches louder than the murmur by far, in hundredths of a second.
  std::vector<std::pair<std::size_t, std::size_t>> loud;
  for (std::size_t block = 0; (block + 1) * hundredth <= samples.size(); ++block) {
    if (test::rms(samples.subspan(block * hundredth, hundredth)) <= 0.05) continue;
    if (!loud.empty() && loud.back().second == block) ++loud.back().second;
    else loud.emplace_back(block, block + 1);
  }
  std::vector<HeardTone> tones;
  const std::size_t blocks = samples.size() / hundredth;
  for (const auto& [from, to] : loud) {
    if (from == 0 || to >= blocks) continue;
    const double length = static_cast<double>(to - from) / 100.0;
    const auto which = static_cast<int>(std::lround((length - shortestTone) / toneLonger));
    if (which < 0 || which >= tonesPerMinute || std::abs(length - toneLength(which)) > 0.021) continue;
    tones.push_back({static_cast<double>(from) / 100.0, which});
  }
  return tones;
}

namespace {

// Each tone of `track` with the heard one of the same kind nearest to `heardAhead` after it, within `within`.
std::vector<TonePair> pairedWithin(const std::vector<HeardTone>& track, const std::vector<HeardTone>& heard,
                                   double heardAhead, double within) {
  std::vector<TonePair> pairs;
  for (const HeardTone& tone : track) {
    const HeardTone* best = nullptr;
    for (const HeardTone& candidate : heard) {
      if (candidate.which != tone.which) continue;
      const double off = std::abs(candidate.at - tone.at - heardAhead);
      if (off < within && (best == nullptr || off < std::abs(best->at - tone.at - heardAhead))) best = &candidate;
    }
    if (best != nullptr) pairs.push_back({tone.which, tone.at, best->at});
  }
  return pairs;
}

}  // namespace

std::vector<TonePair> matchTones(const std::vector<HeardTone>& track, const std::vector<HeardTone>& heard, double heardAhead) {
  // Within half a minute of where the heard one should be: the same tone of the same minute, for most tones.
  std::vector<TonePair> rough = pairedWithin(track, heard, heardAhead, toneEvery * tonesPerMinute / 2);
  if (rough.empty()) return rough;
  // A tone the capture did not hear (one cut short into another's length, or played where it was not
  // listening) would meet one a minute's part away: the tones are paired again within half a tone's spacing
  // of where most of them were heard.
  std::vector<double> aheads;
  for (const TonePair& pair : rough) aheads.push_back(pair.heard - pair.track);
  std::ranges::nth_element(aheads, aheads.begin() + static_cast<std::ptrdiff_t>(aheads.size() / 2));
  return pairedWithin(track, heard, aheads[aheads.size() / 2], toneEvery / 2);
}

std::vector<StepAtTone> stepsBetween(const std::vector<TonePair>& microphone, const std::vector<TonePair>& systemAudio) {
  std::vector<StepAtTone> steps;
  for (const TonePair& mic : microphone) {
    // The far side's tone of the same call time: the same one of the minute, heard closest to it.
    const TonePair* far = nullptr;
    for (const TonePair& candidate : systemAudio) {
      if (candidate.which == mic.which && (far == nullptr || std::abs(candidate.heard - mic.heard) < std::abs(far->heard - mic.heard)))
        far = &candidate;
    }
    if (far == nullptr || std::abs(far->heard - mic.heard) > toneEvery * tonesPerMinute / 2) continue;
    StepAtTone step{.trackOffset = mic.track - far->track, .heardOffset = mic.heard - far->heard, .micAt = mic.track};
    step.drift = step.trackOffset - step.heardOffset;
    steps.push_back(step);
  }
  if (!steps.empty()) {
    const double first = steps.front().drift;
    for (StepAtTone& step : steps) step.drift -= first;
  }
  return steps;
}

}  // namespace minutari::system_test
