#include "app/support/Logging.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

// Which of a category's levels pass once `filter` is applied.
struct Levels {
  bool debug, info, warning;
  bool operator==(const Levels&) const = default;
};

Levels levelsOf(const QString& filter, const QLoggingCategory& category) {
  QLoggingCategory::setFilterRules(loggingRules(filter));
  return {category.isDebugEnabled(), category.isInfoEnabled(), category.isWarningEnabled()};
}

TEST(Logging, MinutariLogFiltersTheApplicationsCategories) {
  struct Case {
    const char* filter;
    Levels tap;
    Levels recorder;
  };
  const Case cases[] = {
      {"", {false, true, true}, {false, true, true}},
      {"debug", {true, true, true}, {true, true, true}},
      {"error", {false, false, false}, {false, false, false}},
      {"warn,SystemTap=trace", {true, true, true}, {false, false, true}},
      {"minutari_core::db=trace,info", {false, true, true}, {false, true, true}},
      {"SystemAudioRecorder=off, loud", {false, true, true}, {false, false, false}},
  };
  for (const auto& [filter, tap, recorder] : cases) {
    EXPECT_EQ(levelsOf(QString::fromUtf8(filter), lcSystemTap()), tap) << filter;
    EXPECT_EQ(levelsOf(QString::fromUtf8(filter), lcSystemAudioRecorder()), recorder) << filter;
  }
  QLoggingCategory::setFilterRules(QString());
}

}  // namespace
}  // namespace minutari::app
