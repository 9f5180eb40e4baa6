#pragma once

#include <QLoggingCategory>
#include <QString>

// One category per logger of the application, named "minutari.<Logger>".
Q_DECLARE_LOGGING_CATEGORY(lcApplication)
Q_DECLARE_LOGGING_CATEGORY(lcSystemTap)
Q_DECLARE_LOGGING_CATEGORY(lcSystemAudioRecorder)
Q_DECLARE_LOGGING_CATEGORY(lcWindowRecorder)
Q_DECLARE_LOGGING_CATEGORY(lcWindowPicker)
Q_DECLARE_LOGGING_CATEGORY(lcMeetingVideoNames)
Q_DECLARE_LOGGING_CATEGORY(lcRemindersExporter)
Q_DECLARE_LOGGING_CATEGORY(lcRecordingController)
Q_DECLARE_LOGGING_CATEGORY(lcLibraryModel)
Q_DECLARE_LOGGING_CATEGORY(lcSettingsModel)
Q_DECLARE_LOGGING_CATEGORY(lcOnboardingModel)
Q_DECLARE_LOGGING_CATEGORY(lcKeychainStore)
Q_DECLARE_LOGGING_CATEGORY(lcMeetingAudioPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcCore)

namespace minutari::app {

// Qt's filter rules for a MINUTARI_LOG value, the core's syntax: comma-separated entries, each a level
// ("trace", "debug", "info", "warn", "error", "off") for everything, or "<logger>=<level>" for one logger
// ("SystemTap=debug"). Entries naming the core's modules ("minutari_core::db=trace") are the core's own
// and are skipped. Unknown levels are ignored; the default level is "info".
QString loggingRules(const QString& filter);

// Applies MINUTARI_LOG to the application's categories.
void applyLogFilterFromEnvironment();

}  // namespace minutari::app
