#pragma once

#include "app/support/FilePath.h"

#include <QObject>
#include <QString>

#include <functional>

namespace minutari::app {

// What the saving of a stopped recording reports, each step on the GUI thread in the order it happened.
struct TrackSaving {
  // 0.5 once one track is converted, 1 once both are.
  std::function<void(float fraction)> progress;
  std::function<void(const QString& message)> failed;
  // The meeting is stored with its two final tracks; the WAV files are gone.
  std::function<void(const FilePath& finalMic, const FilePath& finalSys)> saved;
};

// Converts a stopped recording's two WAV tracks to Ogg Opus at once, off the GUI thread, then stores the
// meeting with them (kept waiting for its transcription with `transcribe`) and removes the WAV files. A
// failure keeps them. The steps reach `receiver`'s thread, and only while it exists.
void saveTracks(QObject* receiver, const QString& meetingID, const FilePath& micPCM, const FilePath& sysPCM,
                bool transcribe, TrackSaving steps);

}  // namespace minutari::app
