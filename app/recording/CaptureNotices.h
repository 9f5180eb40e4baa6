#pragma once

#include "app/recording/CaptureHealth.h"

#include <QString>

#include <optional>

namespace minutari::app {

// What happened to the devices of the recording in progress, told in the popover's capture warnings: a
// device that went away and the one recording in its place. A notice outranks the silence warnings of its
// side and stays until the recording ends, so that the user learns a track changed device even after the
// fact.
class CaptureNotices {
 public:
  void clear() { *this = {}; }
  // The microphone went away; `replacement` is the input recorded in its place, empty while there is none.
  void microphoneLost(const QString& replacement);
  // The system capture ended: its output device went away, or the audio server (`serverLost`).
  void outputLost(bool serverLost);
  // The system capture goes on from this output device.
  void outputResumed(const QString& device);

  // The health warnings with the notices in place of a side's own.
  CaptureHealth::Warnings over(CaptureHealth::Warnings warnings) const;

 private:
  std::optional<QString> mic_;
  std::optional<QString> sys_;
  bool serverLost_ = false;
};

}  // namespace minutari::app
