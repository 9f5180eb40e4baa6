#pragma once

// The back ends and models the settings speak of, each crossing the core's interface as its raw byte.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace minutari::app {

enum class SummaryBackend : uint8_t { disabled = 0, local = 1, anthropic = 2, openai = 3, localServer = 4 };
enum class TranscriptionBackend : uint8_t { local = 0, openai = 1 };
enum class DiarizationBackend : uint8_t { local = 0, openai = 1 };
enum class DiarizationModelChoice : uint8_t { resnet293 = 0, resnet34 = 1, campplus = 2 };
enum class WhisperVariantChoice : uint8_t { turboQ5 = 0, turboQ8 = 1, largeQ5 = 2, largeF16 = 3 };
enum class LocalModelFamily { qwen, gemma };
enum class QwenVariantChoice : uint8_t {
  small15B = 0, medium3B = 1, large7B = 2, gemma1B = 3, gemma4B = 4, gemma12B = 5, gemma27B = 6
};
// What the core reports of every downloadable model; codes it does not know read as missing.
enum class LocalModelStatus : uint8_t { missing = 0, downloading = 1, ready = 2, failed = 3 };
// Whether a model's memory need suits this machine.
enum class RamFit { fits, tight, exceeds };

// The case of a code, none outside the listed codes.
template <class Choice>
std::optional<Choice> choiceFromCode(uint8_t code);
template <class Choice>
uint8_t codeOf(Choice choice) {
  return static_cast<uint8_t>(choice);
}
template <class Choice>
const QList<Choice>& allChoices();

LocalModelStatus statusFromCode(uint8_t code);

// Picker labels.
QString titleOf(SummaryBackend backend);
QString titleOf(TranscriptionBackend backend);
QString titleOf(DiarizationBackend backend);
QString titleOf(DiarizationModelChoice model);
QString titleOf(LocalModelFamily family);

// A byte count in decimal megabytes, or in gigabytes of 1024 such megabytes from 1024 MB on.
QString formatSize(int64_t bytes);

// "Turbo Q5 (574 MB, fast)".
QString displayName(WhisperVariantChoice variant);
QString titleWithSize(WhisperVariantChoice variant);
int64_t nominalSize(WhisperVariantChoice variant);

// "Qwen 2.5-3B Q4 (1.83 GB)".
QString displayName(QwenVariantChoice variant);
LocalModelFamily familyOf(QwenVariantChoice variant);
QList<QwenVariantChoice> qwenCases(LocalModelFamily family);

}  // namespace minutari::app
