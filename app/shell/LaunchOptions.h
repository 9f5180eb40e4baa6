#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace minutari::app {

class UserDefaults;

// The switches the start-up reads: environment variables (present or not, whatever their value) and the
// demo-library preference.
struct LaunchOptions {
  bool autoBothTest = false;
  // The length of the automatic test recording, when MNUTA_AUTO_BOTH_TEST holds a usable one.
  std::optional<double> autoTestSeconds;
  bool skipOnboarding = false;
  bool noDetector = false;
  bool noTranscribe = false;
  bool demoMode = false;

  static LaunchOptions read(const QProcessEnvironment& environment, const UserDefaults& defaults);
};

// A number of seconds above 0 and at most a day, written as nothing but the number.
std::optional<double> parseAutoTestSeconds(const QString& value);

}  // namespace minutari::app
