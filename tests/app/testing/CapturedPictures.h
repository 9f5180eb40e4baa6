#pragma once

#include "app/window_capture/WindowRecorder.h"
#include "tests/app/testing/Wait.h"

namespace minutari::test {

// Returns once the running capture has written `count` pictures (a video stopped after that holds them), or
// false when it never does. The file shows nothing of them until the capture stops, so the recorder's count is
// the one sign that they were taken.
[[nodiscard]] inline bool waitForPictures(const app::WindowRecorder& recorder, int count = 1) {
  return waitFor([&recorder, count] { return recorder.picturesWritten() >= count; });
}

}  // namespace minutari::test
