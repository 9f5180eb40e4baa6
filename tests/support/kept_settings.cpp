#include "tests/support/kept_settings.hpp"

#include <gtest/gtest.h>

namespace minutari::test {

KeptSettings::KeptSettings() : found_(settings::current()) {}

KeptSettings::~KeptSettings() {
  const auto restored = settings::save(found_);
  EXPECT_TRUE(restored) << restored.error().text();
}

}  // namespace minutari::test
