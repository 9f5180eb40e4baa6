#pragma once

#include "app/system_audio/WavWriter.h"

#include <QString>

#include <cstdint>
#include <expected>

namespace minutari::app {

// The most PCM bytes a WAV's 32-bit size fields describe exactly (about 12.4 hours at 48 kHz mono 16-bit).
inline constexpr uint64_t maxWavDataBytes = 0xFFFFFFFFULL - WavWriter::headerBytes;

// Decodes one audio stream of `sourcePath` into a 48000 Hz mono 16-bit WAV at `wavPath`, mixing its
// channels down and resampling as it goes. Sound that needs more than `maxDataBytes` fails instead of
// writing sizes that wrap. On failure the message is a sentence for the user, and the WAV may be left.
std::expected<void, QString> extractMonoWav(const QString& sourcePath, int stream, const QString& wavPath,
                                            uint64_t maxDataBytes = maxWavDataBytes);

}  // namespace minutari::app
