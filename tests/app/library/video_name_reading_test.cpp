#include "app/library/VideoNameReading.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <optional>

namespace minutari::app {
namespace {

class CountingReading final : public VideoNameReading {
 public:
  void attribute(const QString& meetingID, const FilePath&, int, int, Done done) override {
    lastMeeting = meetingID;
    done(7);
  }
  QString lastMeeting;
};

TEST(VideoNameReading, DefaultAnswersNoneLaterAndAnInstalledReaderTakesOver) {
  std::optional<std::optional<int>> answer;
  videoNameReading().attribute(QStringLiteral("m1"), QStringLiteral("/v.mp4"), 70, 320,
                               [&](std::optional<int> names) { answer = names; });
  EXPECT_FALSE(answer.has_value()) << "the answer must come later, not inside the call";
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
  EXPECT_EQ(*answer, std::nullopt);

  auto scripted = std::make_unique<CountingReading>();
  auto* reading = scripted.get();
  installVideoNameReading(std::move(scripted));
  std::optional<int> names;
  videoNameReading().attribute(QStringLiteral("m2"), QStringLiteral("/v.mp4"), 70, 320,
                               [&](std::optional<int> stored) { names = stored; });
  EXPECT_EQ(reading->lastMeeting, QStringLiteral("m2"));
  EXPECT_EQ(names, 7);

  installVideoNameReading(nullptr);
  answer.reset();
  videoNameReading().attribute(QStringLiteral("m3"), {}, 70, 320, [&](std::optional<int> n) { answer = n; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
  EXPECT_EQ(*answer, std::nullopt);
}

}  // namespace
}  // namespace minutari::app
