#pragma once

#include "app/player/MeetingAudioPlayer.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace minutari::test {

// The player's output under the test's control: nothing is heard until the test moves the clock on, and
// then exactly that much is rendered, at once. Outputs made for loads that were superseded are counted
// but only the last one opened is driven.
class ManualOutputClock {
 public:
  ManualOutputClock();

  app::MeetingAudioPlayer::OutputFactory factory();

  // While the output plays: renders `secs` of audio in 10 ms blocks and keeps it.
  void advance(double secs);
  bool playing() const;
  // What was rendered since the last call, interleaved stereo.
  std::vector<float> takeRendered();
  int outputsOpened() const;
  // How often the output was told to drop its queue: once per seek.
  int discards() const;
  // From now on, a write request for `secs` of audio arrives while the output drops its queue, as the
  // audio server asks for more once its queue is empty; what it renders is heard.
  void renderWhenDiscarding(double secs);
  // Every later output fails to open with `reason`.
  void failOpens(QString reason);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace minutari::test
