// The onboarding's pages, offscreen, inside the frame over the stand-in core and scripted permissions.
#include "app/onboarding/OnboardingPageParts.h"
#include "app/onboarding/OnboardingView.h"
#include "app/onboarding/PermissionPages.h"
#include "app/onboarding/SemanticSearchPage.h"
#include "app/onboarding/SummaryPage.h"
#include "app/onboarding/WhisperPage.h"
#include "app/platform/secrets/KeychainStore.h"
#include "app/settings/CloudFields.h"
#include "app/settings/ModelRow.h"
#include "tests/app/onboarding/OnboardingBench.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

namespace minutari::app {
namespace {

using Permission = OnboardingModel::Permission;
using State = OnboardingPermissionState;

// One run's model and frame, shown, on the page of `step`.
struct PageBench : OnboardingBench {
  void open(OnboardingStep step) {
    model = makeModel();
    view = std::make_unique<OnboardingView>(*model);
    view->resize(560, 540);
    view->show();
    ASSERT_TRUE(settled(*model));
    while (model->step() != step) model->next();
  }
  template <class Page>
  Page* page(OnboardingStep step) {
    return qobject_cast<Page*>(view->page(step));
  }

  std::unique_ptr<OnboardingModel> model;
  std::unique_ptr<OnboardingView> view;
};

TEST(OnboardingPermissionPages, ControlsPerState) {
  struct Case {
    State state;
    bool openable;
    const char* symbol;
    const char* text;
    bool request, openSettings, recheck, waiting;
  };
  const Case cases[] = {
      {State::unknown, true, "questionmark.circle.fill", "Not requested yet", true, false, false, false},
      {State::granted, true, "checkmark.circle.fill", "Granted", false, false, true, false},
      {State::denied, true, "xmark.octagon.fill", "Denied \u2014 use system settings to enable", false, true, true, false},
      {State::denied, false, "xmark.octagon.fill", "Denied \u2014 use system settings to enable", false, false, true, false},
      {State::checking, true, "clock.fill", "Asking\u2026", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state) * 10 + (c.openable ? 1 : 0));
    PageBench bench;
    if (!c.openable) bench.permissions->openable.clear();
    bench.open(OnboardingStep::microphone);
    const PermissionAnswer answer = c.state == State::granted  ? PermissionAnswer::granted
                                    : c.state == State::denied ? PermissionAnswer::denied
                                                               : PermissionAnswer::unknown;
    bench.permissions->setAnswer(Permission::microphone, answer);
    if (c.state == State::checking) bench.permissions->hold();
    bench.model->requestMicrophone();
    if (c.state != State::checking) {
      ASSERT_TRUE(OnboardingBench::settled(*bench.model));
    }
    auto* page = bench.page<PermissionPage>(OnboardingStep::microphone);
    EXPECT_EQ(page->badge()->symbolName(), QString::fromUtf8(c.symbol));
    EXPECT_EQ(page->badge()->text()->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(page->requestButton()->isVisible(), c.request);
    EXPECT_EQ(page->openSettingsButton()->isVisible(), c.openSettings);
    EXPECT_EQ(page->recheckButton()->isVisible(), c.recheck);
    EXPECT_EQ(page->waiting()->isVisible(), c.waiting);
    bench.permissions->release();
  }
}

TEST(OnboardingPermissionPages, ButtonsOfTheAudioCapturePage) {
  PageBench bench;
  bench.permissions->setAnswer(Permission::audioCapture, PermissionAnswer::denied);
  bench.open(OnboardingStep::audioCapture);
  auto* page = bench.page<PermissionPage>(OnboardingStep::audioCapture);
  EXPECT_EQ(page->requestButton()->text(), QStringLiteral("Probe access now"));
  page->requestButton()->click();
  ASSERT_TRUE(OnboardingBench::settled(*bench.model));
  page->openSettingsButton()->click();
  EXPECT_EQ(bench.permissions->opened, QStringList{QStringLiteral("audio")});
  bench.permissions->setAll(PermissionAnswer::granted);
  page->recheckButton()->click();
  ASSERT_TRUE(OnboardingBench::settled(*bench.model));
  EXPECT_EQ(bench.model->audioCaptureState(), State::denied);
  EXPECT_EQ(page->badge()->text()->text(), QStringLiteral("Denied \u2014 use system settings to enable"));
}

// Pressed by keyboard, the probe keeps the focus in its row: on the waiting note while the system is asked,
// then on the button the answer shows, never on the window's next control.
TEST(OnboardingPermissionPages, TheFocusStaysInTheRowThroughAProbe) {
  PageBench bench;
  bench.open(OnboardingStep::audioCapture);
  ASSERT_TRUE(QTest::qWaitForWindowActive(bench.view.get()));
  auto* page = bench.page<PermissionPage>(OnboardingStep::audioCapture);
  page->requestButton()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(page->requestButton()->hasFocus());
  QStringList focused;
  const auto noted = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
    const auto* button = qobject_cast<QAbstractButton*>(now);
    focused.append(!now ? QStringLiteral("nothing") : button ? button->text() : now->accessibleName());
  });
  bench.permissions->hold();
  QTest::keyClick(page->requestButton(), Qt::Key_Space);
  EXPECT_TRUE(page->waiting()->hasFocus());
  bench.permissions->release();
  ASSERT_TRUE(OnboardingBench::settled(*bench.model));
  EXPECT_TRUE(page->recheckButton()->hasFocus());
  QObject::disconnect(noted);
  EXPECT_EQ(focused, (QStringList{QStringLiteral("Waiting for the system\u2026"), QStringLiteral("Re-check")}));
}

TEST(OnboardingScreenRecordingPage, ShowsTheStatusOnlyWhileRecordingTheWindow) {
  PageBench bench;
  bench.permissions->setAnswer(Permission::screenRecording, PermissionAnswer::unknown);
  bench.open(OnboardingStep::screenRecording);
  auto* page = bench.page<ScreenRecordingPage>(OnboardingStep::screenRecording);
  EXPECT_FALSE(page->recordWindow()->isChecked());
  EXPECT_FALSE(page->statusRow()->isVisible());

  page->recordWindow()->click();
  ASSERT_TRUE(OnboardingBench::settled(*bench.model));
  EXPECT_TRUE(bench.model->settings().recordWindow());
  EXPECT_EQ(bench.core.callCount("settings_set_record_window"), 1U);
  EXPECT_TRUE(page->statusRow()->isVisible());
  EXPECT_EQ(page->badge()->text()->text(), QStringLiteral("Not requested yet"));
  EXPECT_TRUE(page->recheckButton()->isVisible());
  EXPECT_FALSE(page->openSettingsButton()->isVisible()) << "nothing opens for screen capture here";

  bench.permissions->setAnswer(Permission::screenRecording, PermissionAnswer::granted);
  page->recheckButton()->click();
  ASSERT_TRUE(OnboardingBench::settled(*bench.model));
  EXPECT_EQ(page->badge()->text()->text(), QStringLiteral("Granted"));
  EXPECT_FALSE(page->actions()->isVisible());

  bench.permissions->setAnswer(Permission::screenRecording, PermissionAnswer::unknown);
  page->recordWindow()->click();
  EXPECT_FALSE(page->statusRow()->isVisible());
}

TEST(OnboardingWhisperPage, AFreshMachineOffersEveryDownloadWithTurboQ5Active) {
  PageBench bench;
  bench.open(OnboardingStep::whisperModel);
  auto* page = bench.page<WhisperPage>(OnboardingStep::whisperModel);
  for (WhisperVariantChoice variant : allChoices<WhisperVariantChoice>()) {
    SCOPED_TRACE(codeOf(variant));
    ModelRow* row = page->row(variant);
    EXPECT_TRUE(row->downloadButton()->isVisible());
    EXPECT_EQ(row->downloadButton()->text(), QStringLiteral("Download"));
    EXPECT_FALSE(row->selectButton()->isEnabled());
    EXPECT_TRUE(row->selectButton()->toolTip().isEmpty());
    EXPECT_FALSE(row->statusLabel()->isVisible());
    EXPECT_EQ(row->activeBadge()->isVisible(), variant == WhisperVariantChoice::turboQ5);
    EXPECT_EQ(row->selectButton()->isChecked(), variant == WhisperVariantChoice::turboQ5);
  }
  page->row(WhisperVariantChoice::largeQ5)->downloadButton()->click();
  EXPECT_EQ(bench.callsTo({"whisper_variant_start_download"}), std::vector<std::string>{"whisper_variant_start_download(2)"});
}

TEST(OnboardingWhisperPage, RefreshesEachTimeItComesIntoViewAndChoosesAReadyModel) {
  PageBench bench;
  bench.core.handlers().whisper_variant_status = [](uint8_t v) -> uint8_t { return v == 1 ? 2 : 0; };
  bench.open(OnboardingStep::screenRecording);
  const auto before = bench.core.callCount("whisper_variant_status");
  bench.model->next();
  EXPECT_GT(bench.core.callCount("whisper_variant_status"), before);
  auto* page = bench.page<WhisperPage>(OnboardingStep::whisperModel);
  ModelRow* ready = page->row(WhisperVariantChoice::turboQ8);
  EXPECT_TRUE(ready->selectButton()->isEnabled());
  ready->selectButton()->click();
  EXPECT_EQ(bench.core.settings().whisper_model, 1);
  EXPECT_TRUE(ready->activeBadge()->isVisible());
  EXPECT_FALSE(page->row(WhisperVariantChoice::turboQ5)->activeBadge()->isVisible());
}

TEST(OnboardingWhisperPage, MemoryLineOnlyWhenTightOrExceeding) {
  struct Case {
    int64_t memory;
    const char* line;
  };
  const Case cases[] = {
      {int64_t{5368709120}, "Needs ~4.9 GB RAM \u2014 tight fit, may be slow"},
      {int64_t{4294967296}, "Needs ~4.9 GB RAM \u2014 exceeds this computer's memory"},
      {int64_t{17179869184}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    PageBench bench;
    bench.core.handlers().whisper_variant_required_ram_bytes = [](uint8_t) { return int64_t{5000000000}; };
    SettingsModel::Machine machine = bench.machine();
    machine.physicalMemory = c.memory;
    OnboardingModel model(bench.permissions, machine);
    WhisperPage page(model.settings());
    page.show();
    ModelRow* row = page.row(WhisperVariantChoice::largeF16);
    EXPECT_EQ(row->ramLabel()->isVisible(), *c.line != '\0');
    if (*c.line != '\0') {
      EXPECT_EQ(row->ramLabel()->text(), QString::fromUtf8(c.line));
    }
    EXPECT_LE(row->progressBar()->maximumWidth(), 240);
  }
}

TEST(OnboardingSummaryPage, OffByDefaultLocalRefreshesOnEachAppearance) {
  PageBench bench;
  bench.open(OnboardingStep::summaryBackend);
  auto* page = bench.page<SummaryPage>(OnboardingStep::summaryBackend);
  EXPECT_TRUE(page->backendButton(SummaryBackend::disabled)->isChecked());
  EXPECT_EQ(page->backendButton(SummaryBackend::localServer)->text(), QStringLiteral("LM Studio"));
  EXPECT_TRUE(page->offNote()->isVisible());
  EXPECT_FALSE(page->localModels()->isVisible());

  const auto before = bench.core.callCount("qwen_variant_status");
  page->backendButton(SummaryBackend::local)->click();
  EXPECT_EQ(bench.core.settings().summary_backend, 1);
  EXPECT_TRUE(page->localModels()->isVisible());
  EXPECT_FALSE(page->offNote()->isVisible());
  const auto firstShow = bench.core.callCount("qwen_variant_status");
  EXPECT_GT(firstShow, before);
  QStringList headings;
  for (QLabel* label : page->localModels()->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("Qwen 2.5") || label->text() == QStringLiteral("Gemma 3")) headings.append(label->text());
  }
  EXPECT_EQ(headings, (QStringList{QStringLiteral("Qwen 2.5"), QStringLiteral("Gemma 3")}));
  ModelRow* medium = page->localRow(QwenVariantChoice::medium3B);
  EXPECT_TRUE(medium->activeBadge()->isVisible());
  EXPECT_FALSE(medium->selectButton()->isEnabled());

  page->backendButton(SummaryBackend::openai)->click();
  page->backendButton(SummaryBackend::local)->click();
  EXPECT_GT(bench.core.callCount("qwen_variant_status"), firstShow);
}

// The local models' list fills the page down to its bottom instead of stopping at a fixed height.
TEST(OnboardingSummaryPage, TheModelListTakesTheHeightThePageHasLeft) {
  PageBench bench;
  bench.open(OnboardingStep::summaryBackend);
  bench.view->resize(560, 680);
  auto* page = bench.page<SummaryPage>(OnboardingStep::summaryBackend);
  page->backendButton(SummaryBackend::local)->click();
  QCoreApplication::processEvents();
  const auto* list = page->localModels()->findChild<QScrollArea*>();
  ASSERT_NE(list, nullptr);
  const int bottom = list->mapTo(page, QPoint(0, list->height())).y();
  EXPECT_LE(bottom, page->height());
  EXPECT_GE(bottom, page->height() - 20) << "the list ends " << page->height() - bottom << " px above the page's end";
  EXPECT_GE(list->height(), 3 * page->localRow(QwenVariantChoice::small15B)->height());
}

TEST(OnboardingSummaryPage, ChoosingLmStudioProbesNothingUntilDetect) {
  PageBench bench;
  bench.open(OnboardingStep::summaryBackend);
  auto* page = bench.page<SummaryPage>(OnboardingStep::summaryBackend);
  page->backendButton(SummaryBackend::localServer)->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(bench.core.callCount("local_server_list_models"), 0U);
  EXPECT_EQ(bench.core.callCount("local_server_autodetect"), 0U);
  EXPECT_EQ(page->serverHint()->text(), QStringLiteral("Uses models already loaded in LM Studio or Ollama \u2014 nothing to download."));
  EXPECT_FALSE(page->serverModels()->isVisible());

  page->detectButton()->click();
  EXPECT_FALSE(page->detectButton()->isEnabled());
  ASSERT_TRUE(test::waitFor([&] { return bench.model->settings().localServerReachable().has_value(); }));
  EXPECT_TRUE(page->detectButton()->isEnabled());
  EXPECT_EQ(page->serverHint()->text(), QStringLiteral("No LM Studio / Ollama server found \u2014 start one, then press Detect."));
}

// The keys go into the test session's gnome-keyring under the application's own accounts.
TEST(OnboardingSummaryPage, TypingInOneKeyFieldStoresBothKeysInTheKeyringAndAnEmptiedKeyIsRemoved) {
  KeychainStore keyring;
  const QString anthropic = QStringLiteral("anthropic");
  const QString openai = QStringLiteral("openai");
  ASSERT_TRUE(keyring.set(anthropic, {}));
  ASSERT_TRUE(keyring.set(openai, {}));
  PageBench bench;
  SettingsModel::Machine machine = bench.machine();
  machine.keys = &keyring;
  bench.model = std::make_unique<OnboardingModel>(bench.permissions, machine);
  SummaryPage page(bench.model->settings());
  page.show();
  page.backendButton(SummaryBackend::anthropic)->click();
  SettingsValues values = bench.model->settings().values();
  values.openaiKey = QStringLiteral("sk-oa-held");
  bench.model->settings().setValues(values);

  QLineEdit* key = page.anthropicFields()->keyField();
  EXPECT_EQ(key->echoMode(), QLineEdit::Password);
  QTest::keyClicks(key, QStringLiteral("sk-ant-typed"));
  EXPECT_EQ(keyring.get(anthropic), (StoredKey{StoredKey::State::present, QStringLiteral("sk-ant-typed")}))
      << "what is typed is stored as it is typed";
  EXPECT_EQ(keyring.get(openai), (StoredKey{StoredKey::State::present, QStringLiteral("sk-oa-held")}));
  EXPECT_EQ(bench.core.apiKey("anthropic"), "sk-ant-typed");

  key->selectAll();
  QTest::keyClick(key, Qt::Key_Backspace);
  EXPECT_EQ(keyring.get(anthropic).state, StoredKey::State::absent);
  EXPECT_EQ(bench.core.apiKey("anthropic"), "");
  EXPECT_EQ(keyring.get(openai).value, QStringLiteral("sk-oa-held"));
  keyring.set(openai, {});
}

TEST(OnboardingSemanticPage, TheFirstVisitSwitchesItOnOnceAndLaterVisitsRespectOff) {
  PageBench bench;
  bench.open(OnboardingStep::summaryBackend);
  bench.model->next();
  auto* page = bench.page<SemanticSearchPage>(OnboardingStep::semanticSearch);
  EXPECT_TRUE(bench.model->didAutoEnableSemantic());
  EXPECT_EQ(bench.callsTo({"settings_set_semantic_search_enabled"}), std::vector<std::string>{"settings_set_semantic_search_enabled(true)"});
  EXPECT_TRUE(page->enableSwitch()->isChecked());
  EXPECT_TRUE(page->statusRow()->isVisible());

  page->enableSwitch()->click();
  EXPECT_FALSE(page->statusRow()->isVisible());
  bench.model->back();
  bench.model->next();
  EXPECT_FALSE(bench.model->settings().semanticSearchEnabled());
  EXPECT_EQ(bench.callsTo({"settings_set_semantic_search_enabled"}),
            (std::vector<std::string>{"settings_set_semantic_search_enabled(true)", "settings_set_semantic_search_enabled(false)"}));
}

TEST(OnboardingSemanticPage, AlreadyOnOnlyPolls) {
  PageBench bench;
  bench.core.handlers().settings_semantic_search_enabled = [] { return true; };
  bench.open(OnboardingStep::summaryBackend);
  const auto before = bench.core.callCount("embedding_model_status");
  bench.model->next();
  EXPECT_EQ(bench.core.callCount("settings_set_semantic_search_enabled"), 0U);
  EXPECT_GT(bench.core.callCount("embedding_model_status"), before);
  EXPECT_TRUE(bench.model->settings().semanticPoll().isRunning());
}

TEST(OnboardingSemanticPage, StatusLinePerState) {
  struct Case {
    uint8_t embedding;
    float embeddingProgress;
    const char* error;
    uint8_t backfill;
    float backfillProgress;
    const char* text;
    bool retry;
  };
  const Case cases[] = {
      {0, 0.0F, "", 0, 0.0F, "Not downloaded \u00b7 ~132 MB", true},
      {1, 0.999F, "", 0, 0.0F, "Downloading model\u2026 99%", false},
      {2, 1.0F, "", 1, 0.427F, "Indexing library\u2026 42%", false},
      {2, 1.0F, "", 2, 1.0F, "Ready \u2014 you can search by meaning.", false},
      {2, 1.0F, "", 3, 0.5F, "Indexing failed \u2014 it resumes on next launch.", true},
      {3, 0.0F, "", 0, 0.0F, "Download failed: unknown error", true},
      {3, 0.0F, "HTTP 404", 0, 0.0F, "Download failed: HTTP 404", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PageBench bench;
    bench.core.handlers().settings_semantic_search_enabled = [] { return true; };
    bench.core.handlers().embedding_model_status = [c] { return c.embedding; };
    bench.core.handlers().embedding_model_progress = [c] { return c.embeddingProgress; };
    bench.core.handlers().embedding_model_last_error = [c] { return std::string(c.error); };
    bench.core.handlers().semantic_backfill_status = [c] { return c.backfill; };
    bench.core.handlers().semantic_backfill_progress = [c] { return c.backfillProgress; };
    bench.open(OnboardingStep::semanticSearch);
    auto* page = bench.page<SemanticSearchPage>(OnboardingStep::semanticSearch);
    EXPECT_EQ(page->statusText()->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(page->retryButton()->isVisible(), c.retry);
    if (c.retry) {
      page->retryButton()->click();
      EXPECT_EQ(bench.callsTo({"settings_set_semantic_search_enabled"}), std::vector<std::string>{"settings_set_semantic_search_enabled(true)"});
    }
  }
}

}  // namespace
}  // namespace minutari::app
