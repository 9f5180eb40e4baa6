#pragma once

#include "app/settings/ModelChoices.h"

#include <QString>

#include <cstdint>
#include <map>

namespace minutari::app {

// One downloadable model as the core last reported it. Progress is always within 0..1.
struct ModelDownload {
  LocalModelStatus status = LocalModelStatus::missing;
  float progress = 0.0F;
  int64_t sizeBytes = 0;
  int64_t ramRequired = 0;
  QString error;
  bool operator==(const ModelDownload&) const = default;
};

// The indexing of the library for semantic search; the raw state byte: 0 idle, 1 running, 2 done, 3 failed.
struct SemanticState {
  ModelDownload embedding;
  uint8_t backfillStatus = 0;
  float backfillProgress = 0.0F;
  bool operator==(const SemanticState&) const = default;
  bool inProgress() const { return embedding.status == LocalModelStatus::downloading || backfillStatus == 1; }
};

template <class Variant>
using VariantDownloads = std::map<Variant, ModelDownload>;

// A progress figure as the views may use it: within 0..1, and 0 for a value that is no number.
float clampedProgress(float progress);

// What the core reports now. The whole map is read at once: four calls per variant.
VariantDownloads<WhisperVariantChoice> readWhisperDownloads();
VariantDownloads<QwenVariantChoice> readQwenDownloads();
// The local language model the core's settings select.
ModelDownload readSelectedLocalModel();
SemanticState readSemanticState();

// A variant's entry, or a missing model for a variant not read yet.
template <class Variant>
ModelDownload downloadOf(const VariantDownloads<Variant>& downloads, Variant variant) {
  const auto found = downloads.find(variant);
  return found == downloads.end() ? ModelDownload{} : found->second;
}

template <class Variant>
bool anyDownloading(const VariantDownloads<Variant>& downloads) {
  for (const auto& [variant, download] : downloads) {
    if (download.status == LocalModelStatus::downloading) return true;
  }
  return false;
}

// Whether a model of `need` bytes suits a machine of `physicalMemory` bytes: up to 70 % fits, up to all
// of it is tight.
RamFit ramFitFor(int64_t need, int64_t physicalMemory);

}  // namespace minutari::app
