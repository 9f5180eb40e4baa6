#pragma once

#include <QString>

#include <cstdint>

namespace minutari::app {

// The application whose meeting a recording is for. A recording started by hand has none: the empty target.
struct MeetingTarget {
  int32_t pid = 0;
  QString bundleID;
  QString appName;

  bool isEmpty() const { return bundleID.isEmpty(); }
};

}  // namespace minutari::app
