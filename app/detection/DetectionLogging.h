#pragma once

#include <QLoggingCategory>

// The loggers of meeting detection, named "minutari.<Logger>" as every logger of the application.
Q_DECLARE_LOGGING_CATEGORY(lcAudioActivityWatcher)
Q_DECLARE_LOGGING_CATEGORY(lcAppLaunchWatcher)
Q_DECLARE_LOGGING_CATEGORY(lcMeetingDetector)
Q_DECLARE_LOGGING_CATEGORY(lcNotificationHandler)
