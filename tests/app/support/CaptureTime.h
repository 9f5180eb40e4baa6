#pragma once

#include <QTest>

namespace minutari::test {

// Lets a window capture run long enough to take a few frames, for a test that needs frames in its video. The
// capture shows nothing of its frames until it stops (they reach the file a keyframe interval at a time), so
// there is no condition to wait for; a capture stopped before its first frame leaves no video.
inline void letTheCaptureTakeFrames() { QTest::qWait(700); }

}  // namespace minutari::test
