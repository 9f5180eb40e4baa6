// The onboarding window and its frame, offscreen, over the stand-in core and scripted permissions.
#include "app/onboarding/OnboardingView.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/onboarding/StepIndicator.h"
#include "app/onboarding/SummaryPage.h"
#include "app/onboarding/WhisperPage.h"
#include "app/settings/ModelRow.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/SettingsWindowController.h"
#include "app/settings/CloudFields.h"
#include "app/settings/SummaryTab.h"
#include "app/settings/SummarySection.h"
#include "app/support/UserDefaults.h"
#include "tests/app/onboarding/OnboardingBench.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ranges>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

namespace minutari::app {
namespace {

using State = OnboardingPermissionState;

struct WindowBench : OnboardingBench {
  WindowBench() : controller({permissions, [this] { return machine(); }, [this](int status) { exits.append(status); }}) {}

  OnboardingView& view() { return controller.view(); }
  // Through the frame's own button, as the user goes on.
  void goTo(OnboardingStep step) {
    while (controller.model().step() != step) {
      ASSERT_TRUE(settled(controller.model()));
      ASSERT_TRUE(view().nextButton()->isEnabled()) << static_cast<int>(controller.model().step());
      view().nextButton()->click();
    }
  }
  bool hidesWindow() { return test::waitFor([&] { return !controller.window().isVisible(); }); }

  QList<int> exits;
  OnboardingWindowController controller;
};

TEST(OnboardingWindow, IsOneFixedWindowTitledWelcome) {
  WindowBench bench;
  bench.controller.present([] {});
  QWidget& window = bench.controller.window();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Welcome to Minutari"));
  EXPECT_EQ(window.width(), 560);
  // Taller where the screen has the room, for the lists of models; inside the screen.
  EXPECT_GE(window.height(), 540);
  EXPECT_LE(window.height(), window.screen()->availableGeometry().height());
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  const auto* icon = window.findChild<QLabel*>(QStringLiteral("applicationIcon"));
  ASSERT_NE(icon, nullptr);
  const QImage drawn = icon->pixmap().toImage();
  EXPECT_TRUE(std::ranges::any_of(std::views::iota(0, drawn.width() * drawn.height()), [&](int i) {
    return qAlpha(drawn.pixel(i % drawn.width(), i / drawn.width())) > 0;
  })) << "the header shows the application's icon";
}

TEST(OnboardingWindow, FooterPerStep) {
  struct Case {
    OnboardingStep step;
    bool back;
    const char* next;
  };
  const Case cases[] = {
      {OnboardingStep::welcome, false, "Get started"},       {OnboardingStep::microphone, true, "Continue"},
      {OnboardingStep::audioCapture, true, "Continue"},      {OnboardingStep::notifications, true, "Continue"},
      {OnboardingStep::screenRecording, true, "Continue"},   {OnboardingStep::whisperModel, true, "Continue"},
      {OnboardingStep::summaryBackend, true, "Continue"},    {OnboardingStep::semanticSearch, true, "Finish"},
  };
  WindowBench bench;
  bench.controller.present([] {});
  ASSERT_TRUE(OnboardingBench::settled(bench.controller.model()));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    bench.goTo(c.step);
    EXPECT_EQ(bench.view().backButton()->isVisible(), c.back);
    EXPECT_EQ(bench.view().nextButton()->text(), QString::fromUtf8(c.next));
    EXPECT_TRUE(bench.view().nextButton()->isEnabled());
    EXPECT_TRUE(bench.view().nextButton()->isDefault());
    EXPECT_EQ(bench.view().pages()->currentWidget(), bench.view().page(c.step));
  }
  bench.view().backButton()->click();
  EXPECT_EQ(bench.controller.model().step(), OnboardingStep::summaryBackend);
}

TEST(OnboardingWindow, ReturnGoesOnOnlyWhileTheButtonIsEnabled) {
  WindowBench bench;
  bench.controller.present([] {});
  OnboardingModel& model = bench.controller.model();
  // Where no push button holds the focus: "Continue" gives it up while disabled, and Return then presses
  // the button it went to.
  const auto pressOnThePage = [&](Qt::Key key) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QTest::keyClick(&bench.view(), key);
  };
  ASSERT_TRUE(OnboardingBench::settled(model));
  pressOnThePage(Qt::Key_Return);
  ASSERT_EQ(model.step(), OnboardingStep::microphone);
  bench.permissions->setAll(PermissionAnswer::unknown);
  bench.permissions->hold();
  model.requestMicrophone();
  EXPECT_FALSE(bench.view().nextButton()->isEnabled());
  pressOnThePage(Qt::Key_Return);
  EXPECT_EQ(model.step(), OnboardingStep::microphone);

  bench.permissions->release();
  ASSERT_TRUE(OnboardingBench::settled(model));
  EXPECT_TRUE(bench.view().nextButton()->isEnabled());
  pressOnThePage(Qt::Key_Enter);
  EXPECT_EQ(model.step(), OnboardingStep::audioCapture);
}

TEST(OnboardingWindow, ReturnInAKeyFieldSavesWithoutLeavingThePage) {
  WindowBench bench;
  bench.controller.present([] {});
  bench.goTo(OnboardingStep::summaryBackend);
  auto* page = qobject_cast<SummaryPage*>(bench.view().page(OnboardingStep::summaryBackend));
  page->backendButton(SummaryBackend::openai)->click();
  QLineEdit* key = page->openaiFields()->keyField();
  key->setFocus();
  QTest::keyClicks(key, QStringLiteral("sk-1"));
  QTest::keyClick(key, Qt::Key_Return);
  EXPECT_EQ(bench.controller.model().step(), OnboardingStep::summaryBackend);
  EXPECT_EQ(bench.keys.keys.value(QStringLiteral("openai")), QStringLiteral("sk-1"));
}

// Return presses the push button the keyboard focus is on; anywhere else it goes on.
TEST(OnboardingWindow, ReturnPressesTheFocusedButtonElseGoesOn) {
  struct Case {
    const char* where;
    OnboardingStep step;
    std::function<QWidget*(OnboardingView&)> focused;
    OnboardingStep after;
    std::vector<std::string> downloads;
  };
  const auto largeQ5Download = [](OnboardingView& view) {
    return qobject_cast<WhisperPage*>(view.page(OnboardingStep::whisperModel))
        ->row(WhisperVariantChoice::largeQ5)
        ->downloadButton();
  };
  const auto summaryChoice = [](OnboardingView& view) {
    return qobject_cast<SummaryPage*>(view.page(OnboardingStep::summaryBackend))->backendButton(SummaryBackend::disabled);
  };
  const Case cases[] = {
      {"Back", OnboardingStep::summaryBackend, [](OnboardingView& view) { return view.backButton(); },
       OnboardingStep::whisperModel, {}},
      {"Download", OnboardingStep::whisperModel, largeQ5Download, OnboardingStep::whisperModel,
       {"whisper_variant_start_download(2)"}},
      {"Continue", OnboardingStep::whisperModel, [](OnboardingView& view) { return view.nextButton(); },
       OnboardingStep::summaryBackend, {}},
      {"a choice", OnboardingStep::summaryBackend, summaryChoice, OnboardingStep::semanticSearch, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    WindowBench bench;
    bench.controller.present([] {});
    bench.controller.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench.controller.window()));
    bench.goTo(c.step);
    QWidget* target = c.focused(bench.view());
    target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == target; }));
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_EQ(bench.controller.model().step(), c.after);
    EXPECT_EQ(bench.callsTo({"whisper_variant_start_download"}), c.downloads);
  }
}

TEST(OnboardingWindow, StepIndicatorOnNotifications) {
  WindowBench bench;
  bench.controller.present([] {});
  bench.goTo(OnboardingStep::notifications);
  const StepIndicator* indicator = bench.view().stepIndicator();
  const auto capsules = indicator->capsules();
  ASSERT_EQ(capsules.size(), 8);
  QList<int> widths;
  for (const auto& capsule : capsules) widths.append(capsule.rect.width());
  EXPECT_EQ(widths, (QList<int>{18, 18, 18, 28, 18, 18, 18, 18}));
  const QColor accent = indicator->palette().color(QPalette::Highlight);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(capsules.at(i).fill == accent, i <= 3);
    EXPECT_EQ(capsules.at(i).rect.height(), 4);
    if (i > 3) {
      EXPECT_NEAR(capsules.at(i).fill.alphaF(), 0.25, 0.01);
    }
  }
  // Drawn as listed: the middle of the wide capsule is the accent, the gap beside it is not painted.
  const QImage picture = const_cast<StepIndicator*>(indicator)->grab().toImage();
  EXPECT_EQ(picture.pixelColor(capsules.at(3).rect.center()).rgb(), accent.rgb());
  EXPECT_NE(picture.pixelColor(capsules.at(3).rect.right() + 3, 2).rgb(), accent.rgb());
}

TEST(OnboardingWindow, FinishingClosesAndCallsBackOnceAcrossAFirstRunAndARerun) {
  WindowBench bench;
  int finished = 0;
  bench.controller.present([&] { ++finished; });
  bench.goTo(OnboardingStep::semanticSearch);
  bench.view().nextButton()->click();
  EXPECT_EQ(finished, 0) << "the callback runs after finish() returns";
  ASSERT_TRUE(bench.hidesWindow());
  EXPECT_EQ(finished, 1);

  bench.controller.presentAgain();
  EXPECT_TRUE(bench.controller.window().isVisible());
  bench.goTo(OnboardingStep::semanticSearch);
  bench.view().nextButton()->click();
  ASSERT_TRUE(bench.hidesWindow());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(bench.exits.isEmpty());
}

TEST(OnboardingWindow, PresentAgainStartsAtWelcomeWithFreshStates) {
  WindowBench bench;
  bench.controller.present([] {});
  bench.goTo(OnboardingStep::semanticSearch);
  OnboardingModel* first = &bench.controller.model();
  ASSERT_TRUE(first->didAutoEnableSemantic());
  bench.view().nextButton()->click();
  ASSERT_TRUE(bench.hidesWindow());

  bench.permissions->setAll(PermissionAnswer::denied);
  bench.controller.presentAgain();
  OnboardingModel& again = bench.controller.model();
  EXPECT_EQ(again.step(), OnboardingStep::welcome);
  EXPECT_FALSE(again.finished());
  EXPECT_FALSE(again.didAutoEnableSemantic());
  EXPECT_EQ(bench.view().pages()->currentIndex(), 0);
  ASSERT_TRUE(OnboardingBench::settled(again));
  EXPECT_EQ(again.microphoneState(), State::denied);
  EXPECT_EQ(again.notificationsState(), State::denied);
  EXPECT_TRUE(bench.controller.window().isVisible());
}

// Closed with the title bar's button or with Esc.
TEST(OnboardingWindow, ClosingTheFirstRunQuitsAndClosingARerunOnlyHides) {
  for (const bool withEsc : {false, true}) {
    SCOPED_TRACE(withEsc ? "Esc" : "close button");
    WindowBench bench;
    const auto close = [&] {
      QWidget& window = bench.controller.window();
      if (!withEsc) return void(window.close());
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
    };
    int finished = 0;
    bench.controller.present([&] { ++finished; });
    close();
    EXPECT_EQ(bench.exits, QList<int>{0});
    EXPECT_EQ(finished, 0);

    bench.exits.clear();
    bench.controller.presentAgain();
    close();
    EXPECT_FALSE(bench.controller.window().isVisible());
    EXPECT_TRUE(bench.exits.isEmpty());
  }
}

TEST(OnboardingWindow, AfterARerunTheSettingsWindowShowsWhatTheOnboardingSaved) {
  WindowBench bench;
  UserDefaults defaults(QDir(bench.home.path()).filePath(QStringLiteral("defaults.ini")));
  SettingsWindowController settings(bench.machine(), defaults);
  settings.model().loadFromDisk();
  bench.controller.answerRunSetupAgain(settings);
  settings.show();
  Q_EMIT settings.window().runSetupAgainRequested();
  ASSERT_TRUE(bench.controller.window().isVisible());

  bench.goTo(OnboardingStep::summaryBackend);
  auto* page = qobject_cast<SummaryPage*>(bench.view().page(OnboardingStep::summaryBackend));
  page->backendButton(SummaryBackend::anthropic)->click();
  QTest::keyClicks(page->anthropicFields()->keyField(), QStringLiteral("sk-ant-new"));
  bench.goTo(OnboardingStep::semanticSearch);
  bench.view().nextButton()->click();
  ASSERT_TRUE(bench.hidesWindow());

  EXPECT_EQ(settings.model().values().backend, SummaryBackend::anthropic);
  EXPECT_EQ(settings.model().values().anthropicKey, QStringLiteral("sk-ant-new"));
  EXPECT_EQ(settings.window().summary()->summary()->backendPicker()->currentText(), QStringLiteral("Anthropic"));
  // The settings window's next save writes back what the onboarding stored, not what it held before.
  settings.model().save();
  EXPECT_EQ(bench.core.settings().summary_backend, 2);
  EXPECT_EQ(bench.keys.keys.value(QStringLiteral("anthropic")), QStringLiteral("sk-ant-new"));
}

}  // namespace
}  // namespace minutari::app
