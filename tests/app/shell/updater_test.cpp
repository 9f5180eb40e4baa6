// The updater against a release feed served on the loopback interface, and the About panel's texts.
#include "app/platform/updater/UpdaterController.h"
#include "app/shell/AboutPanel.h"
#include "app/shell/RecordingPopover.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/http_server.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace minutari::app {
namespace {

// Serves `body` at /feed.json (or nothing at all for an empty body) for as long as it lives.
class FeedServer {
 public:
  explicit FeedServer(std::string body) {
    server_.server().Get("/feed.json", [body = std::move(body)](const httplib::Request&, httplib::Response& response) {
      if (body.empty()) {
        response.status = 404;
        return;
      }
      response.set_content(body, "application/json");
    });
    server_.start();
  }
  QString address() const { return QString::fromStdString(server_.base_url() + "/feed.json"); }

 private:
  minutari::test::LoopbackServer server_;
};

UpdaterController::Outcome check(const QString& feed, const QString& running = QStringLiteral("1.2.0")) {
  qputenv("MINUTARI_UPDATE_FEED", feed.toUtf8());
  QList<UpdaterController::Outcome> presented;
  UpdaterController updater(running, [&](const UpdaterController::Outcome& outcome) { presented.append(outcome); });
  QSignalSpy checked(&updater, &UpdaterController::checked);
  updater.checkForUpdates();
  if (checked.isEmpty()) {
    EXPECT_TRUE(checked.wait(60000));
  }
  qunsetenv("MINUTARI_UPDATE_FEED");
  EXPECT_EQ(presented.size(), 1);
  return presented.isEmpty() ? UpdaterController::Outcome{} : presented.first();
}

TEST(Updater, NewerVersionOffersItsPage) {
  FeedServer server(R"({"version": "1.10.0", "url": "https://example.org/minutari/1.10", "notes": "Faster."})");
  const auto outcome = check(server.address());
  ASSERT_TRUE(std::holds_alternative<Release>(outcome));
  const auto& release = std::get<Release>(outcome);
  EXPECT_EQ(release.version, QStringLiteral("1.10.0"));
  EXPECT_EQ(release.url, QUrl(QStringLiteral("https://example.org/minutari/1.10")));
  EXPECT_EQ(release.notes, QStringLiteral("Faster."));
}

TEST(Updater, SameOrOlderVersionIsUpToDate) {
  for (const char* version : {"1.2.0", "1.2", "1.1.9"}) {
    FeedServer server(std::string(R"({"version": ")") + version + R"(", "url": "https://example.org/", "notes": ""})");
    EXPECT_TRUE(std::holds_alternative<UpdaterController::UpToDate>(check(server.address()))) << version;
  }
}

TEST(Updater, MalformedMissingOrUnconfiguredFeedsFail) {
  const std::pair<const char*, const char*> feeds[] = {
      {"not json", "{version"},
      {"not an object", "[1, 2]"},
      {"no version", R"({"url": "https://example.org/"})"},
      {"a page that is not on the web", R"({"version": "9.0", "url": "file:///etc/passwd"})"},
      {"nothing served", ""},
  };
  for (const auto& [what, body] : feeds) {
    FeedServer server(body);
    EXPECT_TRUE(std::holds_alternative<UpdaterController::Failed>(check(server.address()))) << what;
  }
  EXPECT_TRUE(std::holds_alternative<UpdaterController::Failed>(check(QString()))) << "no feed configured";
}

// A build without a feed offers no check at all; with one, the popover's button closes the popover before
// the answer opens, so the answer is never kept from the first click.
TEST(Updater, ThePopoverOffersTheCheckOnlyWithAFeedAndStepsAsideForTheAnswer) {
  const auto updateButton = [](const RecordingPopover& popover) {
    for (QPushButton* button : popover.findChildren<QPushButton*>()) {
      if (button->toolTip() == QStringLiteral("Check for Updates…")) return button;
    }
    return static_cast<QPushButton*>(nullptr);
  };
  qunsetenv("MINUTARI_UPDATE_FEED");
  ASSERT_FALSE(UpdaterController::hasFeed()) << "this build is configured without a feed";
  {
    RecordingPopover popover;
    ASSERT_NE(updateButton(popover), nullptr);
    EXPECT_FALSE(updateButton(popover)->isVisibleTo(&popover));
  }
  qputenv("MINUTARI_UPDATE_FEED", "http://127.0.0.1:1/feed.json");
  RecordingPopover popover;
  qunsetenv("MINUTARI_UPDATE_FEED");
  QPushButton* button = updateButton(popover);
  ASSERT_TRUE(button->isVisibleTo(&popover));
  popover.show();
  QSignalSpy asked(&popover, &RecordingPopover::checkForUpdatesRequested);
  bool visibleWhenAsked = true;
  QObject::connect(&popover, &RecordingPopover::checkForUpdatesRequested, &popover,
                   [&] { visibleWhenAsked = popover.isVisible(); });
  button->click();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_FALSE(visibleWhenAsked);
}

TEST(AboutPanel, FallsBackWithoutVersionAndSaysComputer) {
  const AboutInfo bare = AboutInfo::of(QString(), QString());
  EXPECT_EQ(bare.name, QStringLiteral("Minutari"));
  EXPECT_EQ(bare.version, QStringLiteral("0.0.0"));
  EXPECT_EQ(bare.build, QStringLiteral("build 0"));
  EXPECT_TRUE(bare.credits.contains(QStringLiteral("your computer, your meetings, your rules.")));
  EXPECT_FALSE(bare.credits.contains(QStringLiteral("Mac")));
  const AboutPanel panel(AboutInfo::of(QStringLiteral("1.4.2"), QStringLiteral("77")));
  EXPECT_EQ(panel.versionLine()->text(), QStringLiteral("Version 1.4.2 (build 77)"));
  EXPECT_EQ(AboutInfo::ofThisBuild().version, QStringLiteral(MINUTARI_APP_VERSION));
}

}  // namespace
}  // namespace minutari::app
