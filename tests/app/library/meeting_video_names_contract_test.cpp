// Names read from a real video with Tesseract and handed to the real core become the meeting's participants.
#include "app/bridge/CoreRecords.h"
#include "app/library/MeetingVideoNames.h"
#include "tests/app/testing/MeetingVideoFixture.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace minutari::app {
namespace {

TEST(MeetingVideoNamesOnTheCore, StoresTheNamesAsTheMeetingsParticipants) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  // The demo library's meetings have far-side speakers still labelled "Speaker 1" and "Speaker 2".
  const CoreOutcome demo = takeResult(ffi::demo_mode_enable());
  ASSERT_TRUE(demo.ok) << demo.message.toStdString();
  QString meetingID;
  for (const MeetingRecord& meeting : takeRecords(ffi::library_list_meetings(50))) {
    const QStringList speakers = takeList(ffi::library_list_segments(meeting.id.toStdString()),
                                          [](const ffi::SegmentFfiRef& segment) { return toQString(segment.speaker()); });
    if (speakers.contains(QStringLiteral("Speaker 1"))) meetingID = meeting.id;
  }
  ASSERT_FALSE(meetingID.isEmpty());

  const GalleryVideo gallery{.names = {QStringLiteral("Anna Schmidt"), QStringLiteral("Boris Petrov")}, .seconds = 8};
  const QString videoPath = home.filePath(QStringLiteral("window.mp4"));
  ASSERT_TRUE(writeMeetingVideo(videoPath, gallery));
  EXPECT_TRUE(MeetingVideoNames().attributeNow(meetingID, videoPath, 8, 320).has_value());

  QStringList participants = takeText(ffi::library_meeting_participants(meetingID.toStdString())).split(u'\n');
  participants.sort();
  EXPECT_EQ(participants, gallery.names);
}

}  // namespace
}  // namespace minutari::app
