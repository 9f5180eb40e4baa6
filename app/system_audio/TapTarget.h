#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace minutari::app {

// What a tap records. The audio server can monitor what a device plays, all of it: so the one target
// that can be built here is all system output with no process left out.
struct TapTarget {
  enum class Kind { processes, globalExcluding };
  Kind kind = Kind::globalExcluding;
  QList<uint32_t> processObjects;

  static TapTarget allOutput() { return {}; }
  bool isAllOutput() const { return kind == Kind::globalExcluding && processObjects.isEmpty(); }
  // "globalExcluding([])", for log lines.
  QString label() const;
};

}  // namespace minutari::app
