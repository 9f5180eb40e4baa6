#include "tests/system/FirstStart.h"

namespace minutari::system_test {

FirstStart::FirstStart() : run_(user_, {shelf_.fetchingHere()}), screen_(run_) {
  if (screen_.ready()) onboarding_ = screen_.window(QStringLiteral("Welcome to Minutari"));
}

}  // namespace minutari::system_test
