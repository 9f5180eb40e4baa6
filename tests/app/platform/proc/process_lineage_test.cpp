#include "app/platform/proc/ProcessLineage.h"
#include "tests/app/testing/OwnedProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace minutari::app {
namespace {

TEST(ProcessLineage, WalksFromAProcessUpThroughItsParents) {
  minutari::test::OwnedProcess child;
  child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(child.waitForStarted());
  const auto lineage = processLineage(child.processId());
  ASSERT_GE(lineage.size(), 2);
  EXPECT_EQ(lineage[0], child.processId());
  EXPECT_EQ(lineage[1], QCoreApplication::applicationPid());
  EXPECT_FALSE(lineage.contains(1));
  child.kill();
  child.waitForFinished();
  EXPECT_TRUE(processLineage(child.processId()).isEmpty());
}

}  // namespace
}  // namespace minutari::app
