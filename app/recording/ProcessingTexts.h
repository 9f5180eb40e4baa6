#pragma once

#include "app/recording/RecordingStates.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace minutari::app {

// The texts the tray, the popover and the activity strip show for the state of recording and processing.
namespace ProcessingTexts {

// x × 100 rounded, halves away from zero, followed by "%".
QString percent(float progress);
// The tray's short label; empty when nothing is being saved or processed.
QString trayStatusLabel(Phase phase, TranscribeStage stage);
std::optional<QString> stageLabel(TranscribeStage stage);
std::optional<QString> detailedStatusText(Phase phase, float saveProgress, TranscribeStage stage, float progress);
// "1:23 / 10:00" while a track is recognised; none without a track length.
std::optional<QString> timecode(TranscribeStage stage, int64_t positionMs, int64_t totalMs);
std::optional<QString> previewPhrase(const QString& phrase);

}  // namespace ProcessingTexts

}  // namespace minutari::app
