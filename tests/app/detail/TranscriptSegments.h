#pragma once

#include "app/library/LibraryTypes.h"

namespace minutari::app::test {

// One transcript line of the meeting "m1".
inline Segment transcriptLine(int64_t id, int64_t startMs, const QString& speaker, const QString& text) {
  Segment line;
  line.id = id;
  line.meetingID = QStringLiteral("m1");
  line.startMs = startMs;
  line.speaker = speaker;
  line.text = text;
  return line;
}

}  // namespace minutari::app::test
