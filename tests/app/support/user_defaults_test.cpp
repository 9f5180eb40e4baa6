#include "app/support/UserDefaults.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

TEST(UserDefaults, KeepsValuesAcrossInstancesAndSignalsOnlyRealChanges) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("defaults.ini"));
  const QString key = QStringLiteral("windowCapture.rememberedTitles");
  {
    UserDefaults defaults(path);
    QSignalSpy changed(&defaults, &UserDefaults::changed);
    EXPECT_EQ(defaults.value(key, QStringLiteral("{}")), QVariant(QStringLiteral("{}")));
    defaults.setValue(key, QStringLiteral(R"({"us.zoom.xos":["Zoom Meeting"]})"));
    defaults.setValue(key, QStringLiteral(R"({"us.zoom.xos":["Zoom Meeting"]})"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toString(), key);
  }
  UserDefaults reopened(path);
  EXPECT_EQ(reopened.value(key).toString(), QStringLiteral(R"({"us.zoom.xos":["Zoom Meeting"]})"));
  QSignalSpy changed(&reopened, &UserDefaults::changed);
  reopened.remove(key);
  reopened.remove(key);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(reopened.contains(key));
}

}  // namespace
}  // namespace minutari::app
