#pragma once

#include "tests/app/testing/MeetingAppStream.h"
#include "tests/app/testing/TestWindow.h"

#include <QString>

#include <optional>
#include <vector>

namespace minutari::system_test {

// Zoom in a call: the user's microphone taken, the other side playing (silence, or the raw speech at
// `speech` over and over, so that the call lasts until it is ended), its meeting window shown.
class ZoomCall {
 public:
  explicit ZoomCall(const QString& speech = {});

  // The call ends: Zoom lets go of the microphone and the speakers.
  void end();
  // Zoom's streams again, as Zoom reconnects once the audio server that took them is back.
  void reconnect();
  // The processes of Zoom's streams.
  std::vector<qint64> streamPids() const;

 private:
  void connectStreams();

  QString speech_;
  std::optional<test::MeetingAppStream> microphone_;
  std::optional<test::MeetingAppStream> otherSide_;
  std::optional<app::TestWindow> window_;
};

}  // namespace minutari::system_test
