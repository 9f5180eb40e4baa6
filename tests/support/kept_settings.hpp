#pragma once

#include "core/settings.hpp"

namespace minutari::test {

// The process keeps its settings in memory for its whole life: a case that changes them puts them back as it
// found them at the scope's end, so that the next case does not run with its choices.
class KeptSettings {
 public:
  KeptSettings();
  ~KeptSettings();
  KeptSettings(const KeptSettings&) = delete;
  KeptSettings& operator=(const KeptSettings&) = delete;

 private:
  settings::Settings found_;
};

}  // namespace minutari::test
