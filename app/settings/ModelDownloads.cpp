#include "app/settings/ModelDownloads.h"

#include "app/bridge/CoreValues.h"

#include <cmath>

namespace minutari::app {

float clampedProgress(float progress) {
  if (std::isnan(progress)) return 0.0F;
  return std::clamp(progress, 0.0F, 1.0F);
}

VariantDownloads<WhisperVariantChoice> readWhisperDownloads() {
  VariantDownloads<WhisperVariantChoice> downloads;
  for (auto variant : allChoices<WhisperVariantChoice>()) {
    const uint8_t code = codeOf(variant);
    downloads[variant] = {.status = statusFromCode(ffi::whisper_variant_status(code)),
                          .progress = clampedProgress(ffi::whisper_variant_download_progress(code)),
                          .sizeBytes = ffi::whisper_variant_size_bytes(code),
                          .ramRequired = ffi::whisper_variant_required_ram_bytes(code),
                          .error = takeText(ffi::whisper_variant_download_error(code))};
  }
  return downloads;
}

VariantDownloads<QwenVariantChoice> readQwenDownloads() {
  VariantDownloads<QwenVariantChoice> downloads;
  for (auto variant : allChoices<QwenVariantChoice>()) {
    const uint8_t code = codeOf(variant);
    downloads[variant] = {.status = statusFromCode(ffi::qwen_variant_status(code)),
                          .progress = clampedProgress(ffi::qwen_variant_download_progress(code)),
                          .sizeBytes = ffi::qwen_variant_size_bytes(code),
                          .ramRequired = ffi::qwen_variant_required_ram_bytes(code),
                          .error = takeText(ffi::qwen_variant_download_error(code))};
  }
  return downloads;
}

ModelDownload readSelectedLocalModel() {
  ModelDownload local;
  local.status = statusFromCode(ffi::local_model_status());
  local.progress = clampedProgress(ffi::local_model_progress());
  local.error = takeText(ffi::local_model_last_error());
  local.sizeBytes = ffi::local_model_size_bytes();
  return local;
}

SemanticState readSemanticState() {
  SemanticState state;
  state.embedding.status = statusFromCode(ffi::embedding_model_status());
  state.embedding.progress = clampedProgress(ffi::embedding_model_progress());
  state.embedding.error = takeText(ffi::embedding_model_last_error());
  state.embedding.sizeBytes = ffi::embedding_model_size_bytes();
  state.backfillStatus = ffi::semantic_backfill_status();
  state.backfillProgress = clampedProgress(ffi::semantic_backfill_progress());
  return state;
}

RamFit ramFitFor(int64_t need, int64_t physicalMemory) {
  const int64_t limit = physicalMemory * 7 / 10;
  if (need <= limit) return RamFit::fits;
  return need <= physicalMemory ? RamFit::tight : RamFit::exceeds;
}

}  // namespace minutari::app
