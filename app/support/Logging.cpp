#include "app/support/Logging.h"

#include <QStringList>

#include <array>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcApplication, "minutari.Application")
Q_LOGGING_CATEGORY(lcSystemTap, "minutari.SystemTap")
Q_LOGGING_CATEGORY(lcSystemAudioRecorder, "minutari.SystemAudioRecorder")
Q_LOGGING_CATEGORY(lcWindowRecorder, "minutari.WindowRecorder")
Q_LOGGING_CATEGORY(lcWindowPicker, "minutari.WindowPicker")
Q_LOGGING_CATEGORY(lcMeetingVideoNames, "minutari.MeetingVideoNames")
Q_LOGGING_CATEGORY(lcRemindersExporter, "minutari.RemindersExporter")
Q_LOGGING_CATEGORY(lcRecordingController, "minutari.RecordingController")
Q_LOGGING_CATEGORY(lcLibraryModel, "minutari.LibraryModel")
Q_LOGGING_CATEGORY(lcSettingsModel, "minutari.SettingsModel")
Q_LOGGING_CATEGORY(lcOnboardingModel, "minutari.OnboardingModel")
Q_LOGGING_CATEGORY(lcKeychainStore, "minutari.KeychainStore")
Q_LOGGING_CATEGORY(lcMeetingAudioPlayer, "minutari.MeetingAudioPlayer")
Q_LOGGING_CATEGORY(lcCore, "minutari.Core")

namespace minutari::app {

namespace {

// How many of Qt's four levels (debug, info, warning, critical) a level lets through, from the top.
std::optional<int> enabledLevels(const QString& level) {
  static const std::array<std::pair<const char*, int>, 7> levels{{
      {"trace", 4}, {"debug", 4}, {"info", 3}, {"warn", 2}, {"warning", 2}, {"error", 1}, {"off", 0}}};
  for (const auto& [name, count] : levels) {
    if (level.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0) return count;
  }
  return std::nullopt;
}

void appendRules(QStringList& rules, const QString& pattern, int enabled) {
  static const std::array<const char*, 4> qtLevels{"debug", "info", "warning", "critical"};
  for (int i = 0; i < 4; ++i) {
    const bool on = i >= 4 - enabled;
    rules.append(QStringLiteral("%1.%2=%3").arg(pattern, QLatin1StringView(qtLevels[i]),
                                                  on ? QStringLiteral("true") : QStringLiteral("false")));
  }
}

}  // namespace

QString loggingRules(const QString& filter) {
  int everything = 3;
  QList<std::pair<QString, int>> loggers;
  for (const QString& entry : filter.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString trimmed = entry.trimmed();
    const auto equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0) {
      if (auto count = enabledLevels(trimmed)) everything = *count;
      continue;
    }
    const QString logger = trimmed.left(equals).trimmed();
    if (logger.contains(QStringLiteral("::"))) continue;
    if (auto count = enabledLevels(trimmed.mid(equals + 1).trimmed())) loggers.append({logger, *count});
  }
  QStringList rules;
  appendRules(rules, QStringLiteral("minutari.*"), everything);
  for (const auto& [logger, count] : loggers) appendRules(rules, QStringLiteral("minutari.") + logger, count);
  return rules.join(QLatin1Char('\n'));
}

void applyLogFilterFromEnvironment() {
  QLoggingCategory::setFilterRules(loggingRules(qEnvironmentVariable("MINUTARI_LOG")));
}

}  // namespace minutari::app
