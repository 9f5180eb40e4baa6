#pragma once

#include "app/recording/BootClock.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace minutari::app {

// The stretches of a recording in which a track holds silence in place of the meeting, kept so that the saved
// meeting says which part of a track that is: a side without a device to record from ("Microphone
// disconnected from 0:16 to 0:31", "System audio disconnected from 0:16 to the end"), and audio that never
// came while the application or the audio server was stalled ("System audio paused from 0:26 to 0:35"). A
// disconnection's note covers the audio missing around it, not only the time without a device. Times count
// from the start, as the recording's clock in the popover does.
class CaptureGaps {
 public:
  using Instant = BootClock::time_point;
  enum class Side { microphone, systemAudio };

  // A new recording whose tracks begin at `origin`; what an earlier one noted is forgotten.
  void begin(Instant origin);
  // The side has no device from `at` on; nothing changes while it has none already.
  void lost(Side side, Instant at);
  // The side records again from `at` on; nothing changes while it has a device.
  void resumed(Side side, Instant at);
  // The side's track holds `length` of silence from `from` into it, for audio that never came.
  void missed(Side side, std::chrono::milliseconds from, std::chrono::milliseconds length);
  // The side's track holds the silence `filled` lists, for audio that never came: those beyond the first
  // `known` are new.
  template <class Stretches>
  void missedSince(Side side, const Stretches& filled, std::size_t& known) {
    for (; known < static_cast<std::size_t>(filled.size()); ++known) missed(side, filled[known].from, filled[known].length);
  }
  // A note and the stretch it tells of.
  struct Note {
    Side side;
    Instant from;
    Instant to;
    QString text;
    // Whether this is a later account of the same stretch as `earlier`: of the same side, overlapping it or
    // close enough to have been joined with it.
    bool tellsAgain(const Note& earlier) const;
  };
  // One note for each stretch of at least a second, the microphone's first, for a recording that ended at
  // `end`.
  std::vector<Note> notes(Instant end) const;
  // The notes of the stretches that have ended by `now`, for a second, so that a recording cut short still
  // tells them. A track's clock may tell later of audio missed around one of them: its note then tells again.
  std::vector<Note> settledNotes(Instant now) const;
  static QStringList texts(const std::vector<Note>& notes);

 private:
  struct Gap {
    Side side;
    Instant from;
    std::optional<Instant> to;
    bool disconnected;
  };
  // The side's stretch still without a device, if any.
  Gap* open(Side side);
  // The notes of a recording that ended at `end`, of the stretches `keep` takes.
  template <class Keep>
  std::vector<Note> notesOf(Instant end, Keep keep) const;

  Instant origin_{};
  std::vector<Gap> gaps_;
};

}  // namespace minutari::app
