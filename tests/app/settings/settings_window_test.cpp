// The settings window and its tabs, offscreen over the stand-in core.
#include "app/library/LibraryTypes.h"
#include "app/settings/CloudFields.h"
#include "app/settings/DiarizationSection.h"
#include "app/settings/GeneralTab.h"
#include "app/settings/IntegrationsTab.h"
#include "app/settings/ModelRow.h"
#include "app/settings/PromptEditor.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/SettingsWindowController.h"
#include "app/settings/SummarySection.h"
#include "app/settings/SummaryTab.h"
#include "app/settings/TranscriptionTab.h"
#include "app/support/NamedTabLists.h"
#include "app/support/UserDefaults.h"
#include "tests/app/settings/SettingsTestBench.h"
#include "tests/app/testing/MessageBoxAnswer.h"
#include "tests/app/testing/FocusOrder.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace minutari::app {
namespace {

class SettingsWindowTest : public ::testing::Test, public SettingsTestBench {
 protected:
  SettingsWindowTest() { core.handlers().settings_set_semantic_search_enabled = [](bool) { return CoreResult{"", true}; }; }

  SettingsWindow& window() {
    if (!window_) window_ = std::make_unique<SettingsWindow>(*model, defaults);
    return *window_;
  }
  void setBackend(SummaryBackend backend) {
    SettingsValues values = model->values();
    values.backend = backend;
    model->setValues(values);
  }
  // Visible as the user would see it on its tab: nothing between it and its tab's page is hidden.
  static bool shown(const QWidget* widget) {
    for (; widget != nullptr && qobject_cast<const QStackedWidget*>(widget->parentWidget()) == nullptr;
         widget = widget->parentWidget()) {
      if (widget->isHidden()) return false;
    }
    return widget != nullptr;
  }

  QTemporaryDir defaultsDir;
  UserDefaults defaults{QDir(defaultsDir.path()).filePath(QStringLiteral("defaults.ini"))};
  std::unique_ptr<SettingsWindow> window_;
};

TEST_F(SettingsWindowTest, FourTabsInATitledWindowThatKeepsItsGeometry) {
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Settings"));
  EXPECT_EQ(window().size(), QSize(640, 560));
  EXPECT_EQ(window().minimumSize(), QSize(520, 460));
  QStringList tabs;
  for (int i = 0; i < window().tabs()->count(); ++i) tabs.append(window().tabs()->tabText(i));
  EXPECT_EQ(tabs, texts({"General", "Transcription", "Summary", "Integrations"}));

  window().show();
  window().resize(700, 600);
  window().hide();
  window_.reset();
  EXPECT_EQ(window().size(), QSize(700, 600));
}

TEST_F(SettingsWindowTest, InTheDemoLibraryTheMeetingAppsSayTheirChangesStayThere) {
  EXPECT_EQ(window().general()->demoLibraryNote(), nullptr);
  window_.reset();
  defaults.setValue(QStringLiteral("MnutaDemoMode"), true);
  ASSERT_NE(window().general()->demoLibraryNote(), nullptr);
  EXPECT_TRUE(window().general()->demoLibraryNote()->text().startsWith(QStringLiteral("Demo library:")));
  EXPECT_TRUE(shown(window().general()->demoLibraryNote()));
}

TEST_F(SettingsWindowTest, ThePromptsShowOnlyWhileSummariesAreOn) {
  window().show();
  QGroupBox* prompts = window().summary()->promptsSection();
  EXPECT_FALSE(shown(prompts));
  setBackend(SummaryBackend::anthropic);
  EXPECT_TRUE(shown(prompts));
  setBackend(SummaryBackend::disabled);
  EXPECT_FALSE(shown(prompts));
}

TEST_F(SettingsWindowTest, TheRecordingWarningNeedsTheSwitchOnAndNoCapture) {
  struct Case {
    bool on, capture, warning;
  };
  const Case cases[] = {{false, false, false}, {false, true, false}, {true, true, false}, {true, false, true}};
  window().show();
  for (const Case& c : cases) {
    screenCapture = c.capture;
    window().general()->recordWindowSwitch()->setChecked(!c.on);
    window().general()->recordWindowSwitch()->click();
    EXPECT_EQ(model->recordWindow(), c.on);
    EXPECT_EQ(shown(window().general()->permissionWarning()), c.warning) << c.on << c.capture;
  }
  EXPECT_TRUE(window().general()->permissionWarning()->findChildren<QPushButton*>().isEmpty());
}

TEST_F(SettingsWindowTest, TheSemanticStatusRowFollowsTheModelAndTheIndexing) {
  struct Case {
    uint8_t embedding;
    float progress;
    const char* error;
    uint8_t backfill;
    float backfillProgress;
    const char* text;
    bool retry;
  };
  const Case cases[] = {
      {0, 0, "", 0, 0, "Not downloaded \u00b7 ~132 MB", true},
      {1, 0.999F, "", 0, 0, "Downloading model\u2026 99%", false},
      {3, 0, "HTTP 404 for the model", 0, 0, "Download failed: HTTP 404 for the model", true},
      {3, 0, "", 0, 0, "Download failed: unknown error", true},
      {3, 0, "model HTTP GET: Couldn't resolve host name: Could not resolve host: huggingface.co", 0, 0,
       "Download failed: no connection to huggingface.co. Check your connection, then Retry.", true},
      {3, 0, "download all-MiniLM-L6-v2: the downloaded model was damaged (its checksum does not match)", 0, 0,
       "Download failed: the downloaded model was damaged (its checksum does not match). Retry.", true},
      {2, 1, "", 1, 0.5F, "Indexing library\u2026 50%", false},
      {2, 1, "", 3, 0, "Indexing failed \u2014 it resumes on next launch.", true},
      {2, 1, "", 0, 0, "Ready \u2014 searching by meaning is on.", false},
      {2, 1, "", 2, 1, "Ready \u2014 searching by meaning is on.", false},
  };
  window().show();
  GeneralTab* general = window().general();
  EXPECT_FALSE(shown(general->semanticStatusRow()));
  general->semanticSwitch()->click();
  EXPECT_TRUE(model->semanticSearchEnabled());
  for (const Case& c : cases) {
    core.handlers().embedding_model_status = [&c] { return c.embedding; };
    core.handlers().embedding_model_progress = [&c] { return c.progress; };
    core.handlers().embedding_model_last_error = [&c] { return std::string(c.error); };
    core.handlers().semantic_backfill_status = [&c] { return c.backfill; };
    core.handlers().semantic_backfill_progress = [&c] { return c.backfillProgress; };
    model->refreshSemanticStatus();
    EXPECT_TRUE(shown(general->semanticStatusRow()));
    EXPECT_EQ(general->semanticStatusText()->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(shown(general->semanticRetry()), c.retry) << c.text;
    // Read out of its row, the button says what it downloads or retries.
    if (c.retry) {
      const QString name = general->semanticRetry()->accessibleName();
      EXPECT_TRUE(name.startsWith(general->semanticRetry()->text()) && name.contains(QStringLiteral("semantic search")))
          << name.toStdString();
    }
  }
  const auto before = core.callCount("settings_set_semantic_search_enabled");
  general->semanticRetry()->click();
  EXPECT_EQ(core.callCount("settings_set_semantic_search_enabled"), before + 1);
  EXPECT_TRUE(model->semanticPoll().isRunning());

  general->semanticSwitch()->click();
  EXPECT_FALSE(shown(general->semanticStatusRow()));
  EXPECT_FALSE(model->semanticPoll().isRunning());
}

TEST_F(SettingsWindowTest, MeetingAppRowsShowTheListAndItsChanges) {
  core.setDetectionApps({{"us.zoom.xos", "Zoom", true, true}, {"com.slack", "Slack", false, true}});
  window().show();
  const auto& rows = window().general()->appRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].name->text(), QStringLiteral("Slack"));
  EXPECT_EQ(rows[0].id->text(), QStringLiteral("com.slack"));
  EXPECT_FALSE(rows[0].autoRecord->isEnabled());
  EXPECT_TRUE(rows[0].autoRecord->isChecked());
  EXPECT_EQ(rows[1].autoRecord->toolTip(), QStringLiteral("Record without asking when a call starts in this app"));
  EXPECT_EQ(QStringList({rows[0].detect->accessibleName(), rows[0].autoRecord->accessibleName(),
                         rows[1].detect->accessibleName(), rows[1].autoRecord->accessibleName()}),
            QStringList({QStringLiteral("Detect Slack"), QStringLiteral("Auto-record Slack"), QStringLiteral("Detect Zoom"),
                         QStringLiteral("Auto-record Zoom")}));

  rows[1].detect->click();
  EXPECT_FALSE(rows[1].detect->isChecked());
  EXPECT_FALSE(rows[1].autoRecord->isChecked());
  EXPECT_FALSE(rows[1].autoRecord->isEnabled());

  core.handlers().detection_set_enabled = [](const std::string&, bool) { return CoreResult{"db unavailable", false}; };
  rows[0].detect->click();
  EXPECT_FALSE(rows[0].detect->isChecked());

  core.setDetectionApps({});
  window().hide();
  window().show();
  EXPECT_TRUE(window().general()->appRows().isEmpty());
}

TEST_F(SettingsWindowTest, ShowingStartsThePollsThatAreNeededAndHidingStopsThem) {
  core.handlers().whisper_variant_status = [](uint8_t v) { return uint8_t{v == 3 ? uint8_t{1} : uint8_t{0}}; };
  core.handlers().local_model_status = [] { return uint8_t{1}; };
  window().show();
  EXPECT_TRUE(model->whisperPoll().isRunning());
  EXPECT_TRUE(model->localPoll().isRunning());
  EXPECT_FALSE(model->qwenPoll().isRunning());
  EXPECT_FALSE(model->semanticPoll().isRunning());
  window().hide();
  EXPECT_FALSE(model->whisperPoll().isRunning());
  EXPECT_FALSE(model->localPoll().isRunning());
  window().show();
  EXPECT_TRUE(model->whisperPoll().isRunning());
}

TEST_F(SettingsWindowTest, ModelRowsShowStatusMemoryAndTheTrailingControl) {
  struct Case {
    uint8_t status;
    float progress;
    int64_t size;
    const char* line;
    bool download, bar, selectable;
  };
  const Case cases[] = {
      {0, 0, 0, "Not downloaded \u00b7 ~3095 MB", true, false, false},
      {1, 0.999F, 0, "Downloading 100% (3091 / ~3095 MB)", false, true, false},
      {2, 1, 3095033483, "Ready \u00b7 3.02 GB on disk", false, false, true},
      {3, 0, 0, "Download failed", true, false, false},
  };
  core.handlers().whisper_variant_required_ram_bytes = [](uint8_t) { return int64_t{5000000000}; };
  window().show();
  ModelRow* row = window().transcription()->whisperRow(WhisperVariantChoice::largeF16);
  EXPECT_EQ(row->ramLabel()->text(), QStringLiteral("Needs ~4.9 GB RAM \u00b7 runs on this computer (7.8 GB)"));
  for (const Case& c : cases) {
    core.handlers().whisper_variant_status = [&c](uint8_t v) { return v == 3 ? c.status : uint8_t{0}; };
    core.handlers().whisper_variant_download_progress = [&c](uint8_t) { return c.progress; };
    core.handlers().whisper_variant_size_bytes = [&c](uint8_t) { return c.size; };
    model->refreshAllWhisperStatuses();
    EXPECT_EQ(row->statusLabel()->text(), QString::fromUtf8(c.line));
    EXPECT_EQ(shown(row->downloadButton()), c.download) << c.line;
    EXPECT_EQ(shown(row->progressBar()), c.bar) << c.line;
    EXPECT_EQ(row->selectButton()->isEnabled(), c.selectable) << c.line;
  }
  EXPECT_EQ(row->selectButton()->toolTip(), QStringLiteral("Download to use this model"));
  EXPECT_EQ(row->downloadButton()->text(), QStringLiteral("Retry"));
  core.handlers().whisper_variant_start_download = [](uint8_t) { return CoreResult{"", true}; };
  row->downloadButton()->click();
  EXPECT_EQ(callsTo({"whisper_variant_start_download"}), (std::vector<std::string>{"whisper_variant_start_download(3)"}));
}

TEST_F(SettingsWindowTest, ALocalModelIsChosenFromItsRowOnceItIsOnDisk) {
  core.handlers().qwen_variant_status = [](uint8_t v) { return v == 4 ? uint8_t{2} : uint8_t{0}; };
  setBackend(SummaryBackend::local);
  window().show();
  ModelRow* gemma = window().summary()->summary()->localRow(QwenVariantChoice::gemma4B);
  ModelRow* small = window().summary()->summary()->localRow(QwenVariantChoice::small15B);
  EXPECT_EQ(small->statusLabel()->text(), QStringLiteral("Not downloaded \u00b7 ~950 MB"));
  EXPECT_FALSE(small->selectButton()->isEnabled());
  EXPECT_FALSE(shown(gemma->activeBadge()));
  gemma->selectButton()->click();
  EXPECT_EQ(model->values().qwenModel, QwenVariantChoice::gemma4B);
  EXPECT_EQ(core.settings().qwen_model, 4);
  EXPECT_TRUE(shown(gemma->activeBadge()));
  EXPECT_TRUE(gemma->selectButton()->isChecked());
  // A click on the active model's button leaves it chosen, as in any group of radio buttons.
  QTest::mouseClick(gemma->selectButton(), Qt::LeftButton);
  EXPECT_TRUE(gemma->selectButton()->isChecked());
  EXPECT_TRUE(shown(gemma->activeBadge()));
  EXPECT_EQ(model->values().qwenModel, QwenVariantChoice::gemma4B);
}

TEST_F(SettingsWindowTest, PickersSaveOnAChangeAndFieldsOnEveryEdit) {
  window().show();
  SummarySection* summary = window().summary()->summary();
  summary->backendPicker()->setCurrentIndex(2);
  EXPECT_EQ(core.callCount("settings_set"), 1U);
  EXPECT_EQ(core.settings().summary_backend, 2);
  summary->backendPicker()->setCurrentIndex(2);
  EXPECT_EQ(core.callCount("settings_set"), 1U);

  QLineEdit* key = summary->anthropicFields()->keyField();
  EXPECT_EQ(key->echoMode(), QLineEdit::Password);
  QTest::keyClicks(key, QStringLiteral("sk-typed"));
  EXPECT_EQ(model->values().anthropicKey, QStringLiteral("sk-typed"));
  EXPECT_EQ(core.callCount("settings_set"), 9U) << "one save for each of the eight characters typed";
  EXPECT_EQ(keys.keys.value(QStringLiteral("anthropic")), QStringLiteral("sk-typed"));
  QTest::keyClick(key, Qt::Key_Return);
  EXPECT_EQ(core.callCount("settings_set"), 9U) << "Return changes nothing more";

  QComboBox* transcription = window().transcription()->backendPicker();
  transcription->setCurrentIndex(1);
  ASSERT_NE(window().transcription()->cloudQuestion(), nullptr);
  window().transcription()->cloudQuestion()->buttons().first()->click();
  EXPECT_EQ(core.settings().transcription_backend, 1);
  EXPECT_FALSE(shown(window().transcription()->whisperRows()));
  EXPECT_TRUE(shown(window().transcription()->openaiFields()));
}

// A stray key on the transcription picker asks before audio would leave the computer; Return answers with the
// default "Cancel", and only "Use OpenAI" saves the choice.
TEST_F(SettingsWindowTest, OpenAITranscriptionIsSavedOnlyOnceTheUserAgreesToSendTheRecordings) {
  window().show();
  QComboBox* picker = window().transcription()->backendPicker();
  picker->setFocus();
  QTest::keyClick(picker, Qt::Key_End);
  QMessageBox* question = window().transcription()->cloudQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->isVisible());
  EXPECT_EQ(question->text(), QStringLiteral("Recordings will be sent to OpenAI for transcription."));
  EXPECT_EQ(picker->currentIndex(), 0) << "the picker shows the value in force while it asks";
  QTest::keyClick(question, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().transcription()->cloudQuestion() == nullptr; }));
  EXPECT_EQ(core.callCount("settings_set"), 0U);
  EXPECT_EQ(picker->currentIndex(), 0);

  picker->setCurrentIndex(1);
  question = window().transcription()->cloudQuestion();
  ASSERT_NE(question, nullptr);
  QAbstractButton* send = question->buttons().at(0);
  ASSERT_EQ(send->text(), QStringLiteral("Use OpenAI"));
  send->click();
  EXPECT_EQ(core.settings().transcription_backend, 1);
  EXPECT_EQ(picker->currentIndex(), 1);
  picker->setCurrentIndex(0);
  EXPECT_EQ(core.settings().transcription_backend, 0) << "going back to the local model asks nothing";
}

// Ctrl+PageDown, Ctrl+Tab and their backward keys switch the tabs wherever the focus is, a picker included,
// and change no setting; the focus is then on the tab bar, never on a picker of the tab entered.
TEST_F(SettingsWindowTest, TabSwitchingKeysWorkFromAnyFieldAndChangeNoSetting) {
  window().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QTabWidget* tabs = window().tabs();
  const auto pressOnFocus = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : &window(), key, modifiers);
  };
  for (const auto& [key, modifiers, step] : {std::tuple{Qt::Key_PageDown, Qt::KeyboardModifiers(Qt::ControlModifier), 1},
                                             std::tuple{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier), 1},
                                             std::tuple{Qt::Key_PageUp, Qt::KeyboardModifiers(Qt::ControlModifier), -1},
                                             std::tuple{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1}}) {
    for (int press = 0; press < tabs->count(); ++press) {
      const int before = tabs->currentIndex();
      // A picker of the page has the focus, as a user tabbing into the page gives it; else the tab bar.
      auto* picker = tabs->currentWidget()->findChild<QComboBox*>();
      (picker != nullptr ? static_cast<QWidget*>(picker) : tabs->tabBar())->setFocus();
      pressOnFocus(key, modifiers);
      EXPECT_EQ(tabs->currentIndex(), (before + step + tabs->count()) % tabs->count()) << key;
      EXPECT_EQ(qobject_cast<QComboBox*>(QApplication::focusWidget()), nullptr) << key;
    }
  }
  tabs->setCurrentIndex(1);
  QComboBox* picker = window().transcription()->backendPicker();
  picker->setFocus();
  pressOnFocus(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(picker->currentIndex(), 0);
  EXPECT_EQ(window().transcription()->cloudQuestion(), nullptr);
  EXPECT_EQ(core.callCount("settings_set"), 0U);
}

TEST_F(SettingsWindowTest, AScreenReaderReadsItAsAWindow) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&window());
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->role(), QAccessible::Window);
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Settings"));
}

// The tab list reads as the window's sections whichever is current, each section as a tab of it, the current one
// selected, and focused only while the list has the focus; a tab pressed over the bus becomes the current one.
TEST_F(SettingsWindowTest, AScreenReaderReadsTheTabsAsNamedSectionsWithTheCurrentOneSelected) {
  nameTabListsByTheirOwnNames();
  window().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QTabBar* bar = window().tabs()->tabBar();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::PageTabList);
  const QStringList sections{QStringLiteral("General"), QStringLiteral("Transcription"), QStringLiteral("Summary"),
                             QStringLiteral("Integrations")};
  // Its scroll buttons follow the tabs.
  ASSERT_GE(list->childCount(), sections.size());
  window().transcription()->backendPicker()->setFocus();
  for (int current = 0; current < sections.size(); ++current) {
    window().tabs()->setCurrentIndex(current);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Settings sections"));
    for (int index = 0; index < sections.size(); ++index) {
      QAccessibleInterface* tab = list->child(index);
      ASSERT_NE(tab, nullptr);
      EXPECT_EQ(tab->role(), QAccessible::PageTab);
      EXPECT_EQ(tab->text(QAccessible::Name), sections.at(index));
      EXPECT_EQ(list->indexOfChild(tab), index);
      EXPECT_EQ(tab->state().selected, index == current) << index << " with " << current << " current";
      EXPECT_EQ(tab->state().focused, index == current && bar->hasFocus()) << index << " with " << current << " current";
    }
  }
  bar->setFocus();
  EXPECT_EQ(list->focusChild(), list->child(sections.size() - 1));
  list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(window().tabs()->currentIndex(), 1);
  EXPECT_TRUE(list->child(1)->state().focused);
  EXPECT_EQ(core.callCount("settings_set"), 0U);
}

// Space on a row's Download, then the download fails: the focus is on that row's Retry, never on another row's
// Download, which a second Space would start.
TEST(ModelRowFocus, TheFocusStaysWithTheRowThroughItsDownload) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new ModelRow(&window);
  auto* second = new ModelRow(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  const auto content = [](LocalModelStatus status) {
    ModelRow::Content shown{QStringLiteral("Turbo"), {"fast", 574}, false, {}, 8000000000};
    shown.download.status = status;
    return shown;
  };
  first->showContent(content(LocalModelStatus::missing));
  second->showContent(content(LocalModelStatus::missing));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->downloadButton()->setFocus();
  first->showContent(content(LocalModelStatus::downloading));
  EXPECT_NE(QApplication::focusWidget(), second->downloadButton());
  first->showContent(content(LocalModelStatus::failed));
  EXPECT_EQ(QApplication::focusWidget(), first->downloadButton());
  EXPECT_EQ(first->downloadButton()->text(), QStringLiteral("Retry"));
}

// Tab goes through the General tab as its controls stand: down the tab, and left to right along a row; the
// meeting apps' rows, made after the rest, come before the Advanced section below them.
TEST_F(SettingsWindowTest, TabWalksTheGeneralTabInReadingOrder) {
  window().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  EXPECT_EQ(test::readingOrderBreaks(*window().general(), *window().tabs()->tabBar(), 4), QStringList());
}

// Shift+Tab from the section tabs lands on the General tab's last control, below the page's top: the page scrolls
// to it. Scrolled out of sight again, a key on it only brings it back into view and changes nothing.
TEST_F(SettingsWindowTest, TheFocusedControlIsScrolledIntoViewAndChangesNothingUnseen) {
  model->loadFromDisk();
  // Short, as on a small screen: the tab's lower half is out of sight.
  window().setMinimumSize(0, 0);
  window().resize(520, 300);
  window().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  auto* page = qobject_cast<QScrollArea*>(window().tabs()->currentWidget());
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->verticalScrollBar()->maximum(), 0) << "the General tab is taller than the window";
  const auto seen = [page](const QWidget* control) {
    return page->viewport()->rect().contains(QRect(control->mapTo(page->viewport(), QPoint()), control->size()));
  };
  window().tabs()->tabBar()->setFocus();
  QTest::keyClick(window().tabs()->tabBar(), Qt::Key_Tab, Qt::ShiftModifier);
  QWidget* last = QApplication::focusWidget();
  ASSERT_NE(last, nullptr);
  ASSERT_TRUE(window().general()->isAncestorOf(last));
  EXPECT_GT(page->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(seen(last)) << last->metaObject()->className();

  QComboBox* bound = window().general()->playbackCacheLimit();
  bound->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(seen(bound));
  const QString before = bound->currentText();
  page->verticalScrollBar()->setValue(0);
  ASSERT_FALSE(seen(bound));
  QTest::keyClick(bound, Qt::Key_Down);
  EXPECT_EQ(bound->currentText(), before);
  EXPECT_TRUE(seen(bound));
  QTest::keyClick(bound, Qt::Key_Down);
  EXPECT_NE(bound->currentText(), before) << "seen, the key works";
}

TEST_F(SettingsWindowTest, EscAndCtrlWCloseTheWindow) {
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::keySequence(&window(), keys);
    EXPECT_FALSE(window().isVisible()) << keys.toString().toStdString();
  }
}

// The controls a screen reader lands on that have no name on the shown tab, as "<role> <class>".
QStringList unnamedControls(QAccessibleInterface* node) {
  static const QList<QAccessible::Role> controls{QAccessible::EditableText, QAccessible::PushButton,
                                                 QAccessible::ComboBox,     QAccessible::CheckBox,
                                                 QAccessible::RadioButton,  QAccessible::SpinBox};
  QStringList unnamed;
  if (node == nullptr || node->state().invisible) return unnamed;
  if (controls.contains(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
    unnamed.append(QStringLiteral("%1 %2").arg(int(node->role())).arg(
        QString::fromUtf8(node->object() != nullptr ? node->object()->metaObject()->className() : "?")));
  }
  for (int i = 0; i < node->childCount(); ++i) unnamed += unnamedControls(node->child(i));
  return unnamed;
}

// With the local server's fields and the prompts shown, no control of any tab is without a name, and each
// model's button reads as one choice among the models.
TEST_F(SettingsWindowTest, EveryControlOfEveryTabHasANameAndModelChoicesReadAsRadioButtons) {
  setBackend(SummaryBackend::localServer);
  window().show();
  for (int tab = 0; tab < window().tabs()->count(); ++tab) {
    window().tabs()->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(unnamedControls(QAccessible::queryAccessibleInterface(&window())), QStringList())
        << window().tabs()->tabText(tab).toStdString();
  }
  const QList<ModelRow*> rows = window().findChildren<ModelRow*>();
  ASSERT_FALSE(rows.isEmpty());
  // Each row's Download says which model it fetches: a screen reader lists the buttons without their rows.
  QStringList downloads;
  for (ModelRow* row : rows) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row->selectButton())->role(), QAccessible::RadioButton);
    downloads.append(QAccessible::queryAccessibleInterface(row->downloadButton())->text(QAccessible::Name));
  }
  EXPECT_TRUE(downloads.contains(QStringLiteral("Download Turbo Q5 (574 MB, fast)"))) << downloads.join(u',').toStdString();
  EXPECT_EQ(downloads.removeDuplicates(), 0) << downloads.join(u',').toStdString();
}

TEST_F(SettingsWindowTest, ScrollingPastAPickerChangesNothing) {
  window().show();
  QComboBox* picker = window().summary()->summary()->backendPicker();
  ASSERT_FALSE(picker->hasFocus());
  QWheelEvent wheel(QPointF(5, 5), picker->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(picker, &wheel);
  EXPECT_EQ(picker->currentIndex(), 0);
  EXPECT_EQ(core.callCount("settings_set"), 0U);
}

TEST_F(SettingsWindowTest, ThePlaybackCopiesBoundIsPickedFromTheListAndAnyStoredOneIsShown) {
  model->loadFromDisk();
  window().show();
  QComboBox* bound = window().general()->playbackCacheLimit();
  EXPECT_EQ(bound->currentText(), QStringLiteral("2 GB"));
  bound->setFocus();
  QTest::keyClick(bound, Qt::Key_Down);
  EXPECT_EQ(model->playbackCacheLimitBytes(), 5'000'000'000) << "stored in the core";
  EXPECT_EQ(bound->currentText(), QStringLiteral("5 GB"));

  core.handlers().settings_playback_cache_limit_bytes = [] { return int64_t{750'000'000}; };
  model->loadFromDisk();
  EXPECT_EQ(bound->currentText(), formatByteCount(750'000'000));
  EXPECT_EQ(bound->count(), 6);
}

TEST_F(SettingsWindowTest, ChoosingLMStudioSavesAndProbes) {
  core.handlers().local_server_list_models = [](const std::string&) { return std::vector<std::string>{"a", "b"}; };
  window().show();
  SummarySection* summary = window().summary()->summary();
  EXPECT_EQ(summary->serverState()->text(),
            QStringLiteral("Press Detect to find a running LM Studio (port 1234) or Ollama (port 11434)."));
  summary->backendPicker()->setCurrentIndex(4);
  EXPECT_EQ(core.settings().summary_backend, 4);
  EXPECT_FALSE(summary->detectButton()->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(summary->detectButton()->isEnabled(), 30000);
  EXPECT_EQ(summary->serverState()->text(), QStringLiteral("Connected \u00b7 2 model(s) available"));
  EXPECT_EQ(summary->serverModels()->currentText(), QStringLiteral("a"));
  summary->serverModels()->setCurrentIndex(1);
  EXPECT_EQ(core.settings().local_server_model, "b");
}

TEST_F(SettingsWindowTest, TheSpeakerWarningFollowsTheKeyAsItIsTyped) {
  window().show();
  DiarizationSection* diarization = window().summary()->diarization();
  diarization->backendPicker()->setCurrentIndex(1);
  EXPECT_TRUE(shown(diarization->missingKeyWarning()));
  EXPECT_FALSE(shown(diarization->localOptions()));
  const auto saves = core.callCount("settings_set");
  QTest::keyClicks(window().transcription()->openaiFields()->keyField(), QStringLiteral(" "));
  EXPECT_FALSE(shown(diarization->missingKeyWarning()));
  QTest::keyClick(window().transcription()->openaiFields()->keyField(), Qt::Key_Backspace);
  EXPECT_TRUE(shown(diarization->missingKeyWarning()));
  EXPECT_EQ(core.callCount("settings_set"), saves + 2);
}

TEST_F(SettingsWindowTest, PromptEditorsShowTheDefaultAndStoreOnlyWhatDiffersFromIt) {
  setBackend(SummaryBackend::openai);
  window().show();
  PromptEditor* editor = window().summary()->summaryPrompt();
  QPlainTextEdit* text = editor->editor();
  EXPECT_EQ(text->toPlainText(), QStringLiteral("Summarise the meeting."));
  EXPECT_EQ(editor->badge()->text(), QStringLiteral("default"));
  EXPECT_FALSE(shown(editor->resetButton()));
  EXPECT_FALSE(shown(editor->unsavedNote()));

  text->moveCursor(QTextCursor::End);
  QTest::keyClicks(text, QStringLiteral("!"));
  EXPECT_EQ(editor->badge()->text(), QStringLiteral("customized"));
  EXPECT_TRUE(shown(editor->resetButton()));
  EXPECT_TRUE(shown(editor->unsavedNote()));
  EXPECT_TRUE(model->values().summaryPrompt.isEmpty()) << "stored before its Save prompt";
  editor->saveButton()->click();
  EXPECT_EQ(core.settings().summary_prompt, "Summarise the meeting.!");
  EXPECT_FALSE(shown(editor->unsavedNote()));
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_EQ(editor->badge()->text(), QStringLiteral("default"));
  editor->saveButton()->click();
  EXPECT_EQ(core.settings().summary_prompt, "");

  text->setPlainText(QStringLiteral("   \n"));
  EXPECT_EQ(editor->badge()->text(), QStringLiteral("default"));
  editor->saveButton()->click();
  EXPECT_EQ(core.settings().summary_prompt, "   \n");
  text->clear();
  EXPECT_EQ(text->toPlainText(), QStringLiteral("Summarise the meeting."));
  editor->saveButton()->click();
  EXPECT_EQ(core.settings().summary_prompt, "");

  text->setPlainText(QStringLiteral("Write haiku."));
  editor->saveButton()->click();
  EXPECT_EQ(core.settings().summary_prompt, "Write haiku.");
  editor->resetButton()->click();
  EXPECT_EQ(core.settings().summary_prompt, "");
  EXPECT_EQ(text->toPlainText(), QStringLiteral("Summarise the meeting."));
  EXPECT_FALSE(shown(editor->resetButton()));
}

// Tab and Shift+Tab take the focus out of each prompt editor, typing nothing into it; an edit left unsaved is
// kept out of the settings that another control saves, and stays in its editor.
TEST_F(SettingsWindowTest, TabLeavesEachPromptEditorAndOnlyItsOwnSaveStoresAnEdit) {
  setBackend(SummaryBackend::openai);
  window().tabs()->setCurrentWidget(window().tabs()->widget(2));
  window().show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  for (PromptEditor* editor : window().summary()->promptEditors()) {
    QPlainTextEdit* text = editor->editor();
    const QString before = text->toPlainText();
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
      text->setFocus(Qt::TabFocusReason);
      ASSERT_EQ(QApplication::focusWidget(), text);
      QTest::keyClick(text, Qt::Key_Tab, modifiers);
      EXPECT_NE(QApplication::focusWidget(), text) << editor->title().toStdString() << (modifiers ? " Shift+Tab" : " Tab");
      EXPECT_EQ(text->toPlainText(), before) << editor->title().toStdString();
    }
  }

  PromptEditor* editor = window().summary()->summaryPrompt();
  editor->editor()->setPlainText(QStringLiteral("Only bullet points."));
  QComboBox* other = window().summary()->diarization()->backendPicker();
  const auto saves = core.callCount("settings_set");
  other->setCurrentIndex((other->currentIndex() + 1) % other->count());
  ASSERT_GT(core.callCount("settings_set"), saves) << "the other control saved";
  EXPECT_EQ(core.settings().summary_prompt, "");
  EXPECT_EQ(editor->editor()->toPlainText(), QStringLiteral("Only bullet points."));
  EXPECT_TRUE(editor->hasUnsavedEdit());
}

// Closed with an edit not saved, the window asks: Cancel keeps it open with the edit, Discard shows the stored
// prompt again, Save stores the edit.
TEST_F(SettingsWindowTest, ClosingWithAnUnsavedPromptAsksWhatBecomesOfIt) {
  setBackend(SummaryBackend::openai);
  PromptEditor* editor = window().summary()->categoryPrompt();
  const auto closeAnswering = [this](QMessageBox::StandardButton answer) {
    QString asked;
    minutari::test::answerNextMessageBox(asked, answer);
    window().close();
    return asked;
  };
  for (const auto answer : {QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Save}) {
    window().show();
    editor->editor()->setPlainText(QStringLiteral("Tag by customer."));
    EXPECT_EQ(closeAnswering(answer), QStringLiteral("Save the changes to your prompts? Not saved: Tags & folder prompt."));
    EXPECT_EQ(window().isVisible(), answer == QMessageBox::Cancel);
    EXPECT_EQ(editor->hasUnsavedEdit(), answer == QMessageBox::Cancel);
    EXPECT_EQ(editor->editor()->toPlainText(), answer == QMessageBox::Discard ? QStringLiteral("Suggest tags.") : QStringLiteral("Tag by customer."));
    EXPECT_EQ(core.settings().category_prompt, answer == QMessageBox::Save ? "Tag by customer." : "");
  }
  window().show();
  EXPECT_EQ(closeAnswering(QMessageBox::Cancel), QString()) << "nothing unsaved, nothing asked";
  EXPECT_FALSE(window().isVisible());
}

TEST(PromptDefaults, ACanonicallyEquivalentTextIsTheDefault) {
  SettingsTestBench bench;
  bench.core.handlers().default_category_prompt = [] { return std::string("Caf\xc3\xa9 tags."); };
  SettingsModel model(bench.machine());
  PromptEditor editor(model, &SettingsValues::categoryPrompt, model.defaultCategoryPrompt(), QStringLiteral("T"),
                      QStringLiteral("H"));
  editor.editor()->setPlainText(QStringLiteral("Cafe\u0301 tags."));
  EXPECT_FALSE(editor.hasUnsavedEdit());
  EXPECT_EQ(editor.badge()->text(), QStringLiteral("default"));
}

class IntegrationsTabTest : public ::testing::Test, public SettingsTestBench {
 protected:
  IntegrationsTab tab{*model, 50};
};

TEST_F(IntegrationsTabTest, OffersLMStudioWheneverItIsThereAndSaysWhenTheServerIsMissing) {
  tab.show();
  EXPECT_EQ(tab.lmStudioState()->text(), QStringLiteral("LM Studio not detected on this computer."));
  EXPECT_FALSE(tab.addButton()->isVisible());

  QDir(home.path()).mkpath(QStringLiteral(".lmstudio"));
  tab.showState();
  EXPECT_TRUE(tab.addButton()->isVisible());
  EXPECT_TRUE(tab.addButton()->isEnabled());
  EXPECT_TRUE(tab.serverMissing()->isVisible());
  EXPECT_TRUE(tab.serverMissing()->text().contains(model->mcp().serverPath()));

  QDir(home.path()).mkpath(QStringLiteral("bin"));
  QFile server(model->mcp().serverPath());
  ASSERT_TRUE(server.open(QIODevice::WriteOnly));
  server.close();
  tab.showState();
  EXPECT_FALSE(tab.serverMissing()->isVisible());
  tab.addButton()->click();
  EXPECT_FALSE(tab.addButton()->isVisible());
  EXPECT_FALSE(tab.installError()->isVisible());
  EXPECT_EQ(tab.lmStudioState()->text(), QStringLiteral("\u2714 Installed in LM Studio"));
}

TEST_F(IntegrationsTabTest, AFailedInstallShowsItsErrorUntilOneSucceeds) {
  QFile blocker(QDir(home.path()).filePath(QStringLiteral(".lmstudio")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QDir(home.path()).mkpath(QStringLiteral("bin"));
  QFile server(model->mcp().serverPath());
  ASSERT_TRUE(server.open(QIODevice::WriteOnly));
  server.close();
  tab.show();
  tab.showState();
  tab.addButton()->click();
  EXPECT_TRUE(tab.installError()->isVisible());
  EXPECT_FALSE(tab.installError()->text().isEmpty());
  EXPECT_EQ(tab.installError()->palette().color(QPalette::WindowText), QColor(0xc6, 0x28, 0x28));
  EXPECT_TRUE(tab.addButton()->isVisible());

  QFile::remove(blocker.fileName());
  QDir(home.path()).mkpath(QStringLiteral(".lmstudio"));
  tab.addButton()->click();
  EXPECT_FALSE(tab.installError()->isVisible());
}

TEST_F(IntegrationsTabTest, CopyingPutsExactlyTheSnippetOnTheClipboardAndSaysSoForAWhile) {
  tab.show();
  tab.copyButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), model->mcp().configSnippet());
  // The snippet names a server this installation lacks, and the tab says so.
  EXPECT_TRUE(tab.serverMissing()->isVisible());
  EXPECT_EQ(tab.copyButton()->text(), QStringLiteral("Copied!"));
  QTRY_COMPARE_WITH_TIMEOUT(tab.copyButton()->text(), QStringLiteral("Copy config for other apps"), 30000);
}

TEST(SettingsWindowController, ShowBringsTheWindowUpAndTheRunSetupSignalLeavesItOpen) {
  SettingsTestBench bench;
  QTemporaryDir dir;
  UserDefaults defaults(QDir(dir.path()).filePath(QStringLiteral("defaults.ini")));
  SettingsWindowController controller(bench.machine(), defaults);
  EXPECT_FALSE(controller.window().isVisible());
  controller.show();
  EXPECT_TRUE(controller.window().isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(controller.window().isActiveWindow(), 30000);

  QSignalSpy setupAgain(&controller.window(), &SettingsWindow::runSetupAgainRequested);
  const auto buttons = controller.window().general()->findChildren<QPushButton*>();
  const auto runAgain = std::ranges::find_if(buttons, [](auto* b) { return b->text() == QStringLiteral("Run setup again"); });
  ASSERT_NE(runAgain, buttons.end());
  (*runAgain)->click();
  EXPECT_EQ(setupAgain.count(), 1);
  EXPECT_TRUE(controller.window().isVisible());
}

}  // namespace
}  // namespace minutari::app
