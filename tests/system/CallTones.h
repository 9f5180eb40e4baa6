#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace minutari::system_test {

// Speech as a call test plays it on either side: quiet noise with a tone every five seconds whose length tells
// which of the minute's twelve it is, so that a saved track and a plain capture of the same source can be
// matched tone by tone however many seconds apart a fault has put them. Raw samples of the conversation's
// format (see conversationStream), a minute long, at `hz`; the file's path in `dir`, or an empty text.
QString tonedSpeech(const QTemporaryDir& dir, const QString& name, double hz);

// A tone heard in a recording: where it begins, in seconds, and which of the minute's it is.
struct HeardTone {
  double at = 0.0;
  int which = 0;
};
// The whole tones in 16-bit mono samples at `rate`; a tone cut short (by the start or the end of the
// recording, or by a stretch of silence in place of lost audio) is left out.
std::vector<HeardTone> tonesIn(const QByteArray& samples, int rate);

// One tone as a saved track holds it and as the capture beside the application heard it, in seconds from
// the start of each.
struct TonePair {
  int which = 0;
  double track = 0.0;
  double heard = 0.0;
};
// The tones of `track` matched to those of `heard`, the capture of the same source that began about
// `heardAhead` seconds before the track.
std::vector<TonePair> matchTones(const std::vector<HeardTone>& track, const std::vector<HeardTone>& heard, double heardAhead);

// How one tone of the user and the far side's tone of the same call time sit in the tracks against each
// other, and how they were heard: where the step between the tracks moved from the first such pair, by more
// than the captures beside the application heard it move.
struct StepAtTone {
  double trackOffset = 0.0;
  double heardOffset = 0.0;
  double micAt = 0.0;
  // The tracks' offset less the heard one, less that of the first pair.
  double drift = 0.0;
};
std::vector<StepAtTone> stepsBetween(const std::vector<TonePair>& microphone, const std::vector<TonePair>& systemAudio);

}  // namespace minutari::system_test
