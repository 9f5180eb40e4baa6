#include "app/settings/ModelFacts.h"

#include "app/settings/SettingsModel.h"

#include <array>

namespace minutari::app {

namespace {

const ModelRow::Facts& factsOf(WhisperVariantChoice variant) {
  static constexpr std::array<ModelRow::Facts, 4> facts{{
      {"Lowest latency. Fine for English, weaker on non-English languages.", 574},
      {"Slightly better than Turbo Q5 at minor speed cost.", 874},
      {"Noticeably better recognition of non-English languages.", 1081},
      {"Full-precision large-v3 \u2014 the largest Whisper available. Slowest option; best quality on any language.", 3095},
  }};
  return facts.at(codeOf(variant));
}

const ModelRow::Facts& factsOf(QwenVariantChoice variant) {
  static constexpr std::array<ModelRow::Facts, 7> facts{{
      {"Fastest. Works for short meetings; sometimes flubs JSON formatting.", 950},
      {"Default. Reasonable speed + quality balance.", 1830},
      {"Slowest. Cleaner summaries and tighter action points; best on long meetings.", 4400},
      {"Tiny and very fast; weakest at structured JSON output.", 806},
      {"Similar speed to Qwen 3B, usually stronger on non-English meetings.", 2489},
      {"High quality; needs a machine with plenty of memory.", 7300},
      {"Best local quality. Heavy: only sensible on high-memory Macs.", 16546},
  }};
  return facts.at(codeOf(variant));
}

}  // namespace

ModelRow::Content rowContent(const SettingsModel& settings, WhisperVariantChoice variant) {
  return {.title = displayName(variant),
          .facts = factsOf(variant),
          .active = settings.values().whisperModel == variant,
          .download = downloadOf(settings.whisperDownloads(), variant),
          .physicalMemory = settings.physicalMemory()};
}

ModelRow::Content rowContent(const SettingsModel& settings, QwenVariantChoice variant) {
  return {.title = displayName(variant),
          .facts = factsOf(variant),
          .active = settings.values().qwenModel == variant,
          .download = downloadOf(settings.qwenDownloads(), variant),
          .physicalMemory = settings.physicalMemory()};
}

}  // namespace minutari::app
