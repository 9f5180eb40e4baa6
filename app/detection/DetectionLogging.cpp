#include "app/detection/DetectionLogging.h"

Q_LOGGING_CATEGORY(lcAudioActivityWatcher, "minutari.AudioActivityWatcher")
Q_LOGGING_CATEGORY(lcAppLaunchWatcher, "minutari.AppLaunchWatcher")
Q_LOGGING_CATEGORY(lcMeetingDetector, "minutari.MeetingDetector")
Q_LOGGING_CATEGORY(lcNotificationHandler, "minutari.NotificationHandler")
