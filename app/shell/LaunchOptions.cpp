#include "app/shell/LaunchOptions.h"

#include "app/support/UserDefaults.h"

#include <cmath>

namespace minutari::app {

namespace {

constexpr double oneDay = 24 * 60 * 60;

}  // namespace

LaunchOptions LaunchOptions::read(const QProcessEnvironment& environment, const UserDefaults& defaults) {
  LaunchOptions options;
  options.autoBothTest = environment.contains(QStringLiteral("MNUTA_AUTO_BOTH_TEST"));
  if (options.autoBothTest) options.autoTestSeconds = parseAutoTestSeconds(environment.value(QStringLiteral("MNUTA_AUTO_BOTH_TEST")));
  options.skipOnboarding = environment.contains(QStringLiteral("MNUTA_SKIP_ONBOARDING"));
  options.noDetector = environment.contains(QStringLiteral("MNUTA_NO_DETECTOR"));
  options.noTranscribe = environment.contains(QStringLiteral("MNUTA_NO_TRANSCRIBE"));
  options.demoMode = defaults.value(QStringLiteral("MnutaDemoMode"), false).toBool();
  return options;
}

std::optional<double> parseAutoTestSeconds(const QString& value) {
  // Qt would skip surrounding white space; the whole text must be the number.
  if (value.isEmpty() || value != value.trimmed()) return std::nullopt;
  bool ok = false;
  const double seconds = value.toDouble(&ok);
  if (!ok || !std::isfinite(seconds) || seconds <= 0.0 || seconds > oneDay) return std::nullopt;
  return seconds;
}

}  // namespace minutari::app
