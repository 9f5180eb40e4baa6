// The speaker suggestions panel, its names-from-video section and the speaker rename sheet.
#include "app/detail/NamesFromVideoSection.h"
#include "app/detail/PanelStyle.h"
#include "app/detail/SpeakerRenameSheet.h"
#include "app/detail/SpeakerSuggestionsPanel.h"
#include "app/recording/RecordingController.h"
#include "app/library/VideoNameReading.h"
#include "tests/app/detail/DetailPanelFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>

namespace minutari::app {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

using test::argumentsOf;

// A reading of names from video that ends when the test says so.
class HeldReading final : public VideoNameReading {
 public:
  explicit HeldReading(Done* held) : held_(held) {}
  void attribute(const QString&, const FilePath&, int, int, Done done) override { *held_ = std::move(done); }

 private:
  Done* held_;
};

class SpeakerPanelTest : public test::DetailPanelTest {
 protected:
  void show(const char* windowPath, std::vector<SpeakerSuggestionFfi> suggestions) {
    core_.handlers().library_list_speaker_suggestions = [suggestions](const std::string&) { return suggestions; };
    select(test::listedMeeting("m1", "done", windowPath));
  }
  QWidget* row(int64_t id) const { return panel_.findChild<QWidget*>(QStringLiteral("suggestion-%1").arg(id)); }

  RecordingController recording_;
  SpeakerSuggestionsPanel panel_{model_->list(), model_->search(), model_->selected(), model_->catalog(),
                                 meetingLookup(*model_), recording_, new NamesFromVideoSection(*model_)};
};

TEST_F(SpeakerPanelTest, ShownForAWindowVideoOrSuggestions) {
  struct Case {
    const char* windowPath;
    int suggestions;
    bool panel, namesFromVideo, hint, applyAll;
  };
  const Case cases[] = {{"", 0, false},
                        {"/v/m1.mp4", 0, true, true, true, false},
                        {"", 1, true, false, false, false},
                        {"", 2, true, false, false, true},
                        {"/v/m1.mp4", 3, true, true, false, true}};
  core_.handlers().library_list_speaker_suggestions = [](const std::string& id) {
    std::vector<SpeakerSuggestionFfi> suggestions;
    for (int i = 1; i <= id.back() - '0'; ++i) suggestions.push_back({i, id, "Speaker 1", "Ann", 0.5F, ""});
    return suggestions;
  };
  int meeting = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.windowPath << " with " << c.suggestions);
    // The meeting's last character is its number of suggestions.
    const std::string id = "m" + std::to_string(++meeting) + "-" + std::to_string(c.suggestions);
    select(test::listedMeeting(id.c_str(), "done", c.windowPath));
    EXPECT_EQ(!panel_.isHidden(), c.panel);
    if (!c.panel) continue;
    EXPECT_EQ(shown(panel_.namesFromVideoButton(), panel_), c.namesFromVideo);
    EXPECT_EQ(shown(panel_.hint(), panel_), c.hint);
    EXPECT_EQ(shown(panel_.applyAllButton(), panel_), c.applyAll);
  }
}

TEST_F(SpeakerPanelTest, OnlyTheExactScreenEvidenceGetsTheBadgeAndOtherEvidenceIsQuoted) {
  const QString longEvidence = QString(u("Ann said she would send the deck before Friday. ")).repeated(12);
  show("", {{1, "m1", "Speaker 1", "Ann", 0.99F, "Detected on the meeting screen"},
            {2, "m1", "Speaker 2", "Bob", 0.5F, "detected on the meeting screen"},
            {3, "m1", "Speaker 3", "Cy", 0.5F, " Detected on the meeting screen"},
            {4, "m1", "Speaker 4", "Di", 0.01F, ""},
            {5, "m1", "Speaker 5", "Ed", 0.5F, longEvidence.toStdString()}});
  panel_.resize(420, 800);
  panel_.show();
  settle();
  EXPECT_NE(row(1)->findChild<QLabel*>(u("screenBadge")), nullptr);
  EXPECT_NE(row(1)->findChild<QLabel*>(u("readOffScreen")), nullptr);
  EXPECT_EQ(row(1)->findChild<ClampedLabel*>(u("evidence")), nullptr);
  for (int64_t id : {2, 3}) {
    EXPECT_EQ(row(id)->findChild<QLabel*>(u("screenBadge")), nullptr) << id;
    const auto* evidence = row(id)->findChild<ClampedLabel*>(u("evidence"));
    ASSERT_NE(evidence, nullptr) << id;
    EXPECT_TRUE(evidence->fullText().startsWith(u("\u201C")) && evidence->fullText().endsWith(u("screen\u201D"))) << id;
  }
  EXPECT_EQ(row(4)->findChild<ClampedLabel*>(u("evidence")), nullptr);
  EXPECT_EQ(row(4)->findChild<QLabel*>(u("readOffScreen")), nullptr);
  const auto* cut = row(5)->findChild<ClampedLabel*>(u("evidence"));
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->text().endsWith(u("\u2026")));
  EXPECT_LE(cut->heightForWidth(cut->width()), QFontMetrics(cut->font()).lineSpacing() * 2);
}

TEST_F(SpeakerPanelTest, ReadingNamesKeepsTheButtonBusyWhileApplyStaysUsable) {
  VideoNameReading::Done held;
  installVideoNameReading(std::make_unique<HeldReading>(&held));
  core_.handlers().library_accept_speaker_suggestion = [](int64_t) { return CoreResult{"", true}; };
  show("/v/m1.mp4", {{1, "m1", "Speaker 1", "Ann", 0.5F, ""}, {2, "m1", "Speaker 2", "Bob", 0.5F, ""}});
  QPushButton& names = *panel_.namesFromVideoButton();
  EXPECT_EQ(names.text(), u("Names from video"));
  names.click();
  settle();
  EXPECT_FALSE(names.isEnabled());
  EXPECT_TRUE(names.text().isEmpty());
  EXPECT_TRUE(shown(names.findChild<QLabel*>(u("reading")), panel_));
  EXPECT_EQ(names.findChild<QLabel*>(u("reading"))->text(), u("Reading screen\u2026"));

  QPushButton* apply = row(2)->findChild<QPushButton*>(u("apply"));
  EXPECT_TRUE(apply->isEnabled());
  EXPECT_TRUE(panel_.applyAllButton()->isEnabled());
  apply->click();
  EXPECT_EQ(argumentsOf(core_, "library_accept_speaker_suggestion"), (std::vector<std::vector<std::string>>{{"2"}}));
  row(1)->findChild<QToolButton*>(u("dismiss"))->click();
  EXPECT_EQ(argumentsOf(core_, "library_dismiss_speaker_suggestion"), (std::vector<std::vector<std::string>>{{"1"}}));

  held(std::nullopt);
  settle();
  EXPECT_TRUE(names.isEnabled());
  EXPECT_EQ(names.text(), u("Names from video"));
  installVideoNameReading(nullptr);
}

TEST(NamesFromVideo, PlaceholderLabelsAreDistinctExactAndInTextOrder) {
  QList<Segment> segments;
  for (const char* speaker : {"Speaker 2", "Me", "Speaker 10", "speaker 3", "Speaker", "Ann", "", "Speaker 2"}) {
    Segment line;
    line.speaker = u(speaker);
    segments.append(line);
  }
  for (int i = 0; i < 100; ++i) segments.append(segments.first());
  EXPECT_EQ(placeholderLabels(segments), (QStringList{u("Speaker 10"), u("Speaker 2")}));
}

TEST_F(SpeakerPanelTest, AMenuChoiceRenamesThatLabelInThisMeeting) {
  core_.handlers().library_list_segments = [](const std::string& id) {
    return std::vector<SegmentFfi>{{1, id, 0, 1000, "Speaker 2", "hello"}, {2, id, 1000, 2000, "Speaker 10", "hi"},
                                   {3, id, 2000, 3000, "Me", "yes"}};
  };
  core_.handlers().library_meeting_participants = [](const std::string&) { return std::string("Ann Lee\nBob & Co"); };
  show("/v/m1.mp4", {});
  NamesFromVideoSection& section = *panel_.namesFromVideoSection();
  ASSERT_TRUE(shown(&section, panel_));
  QStringList rows;
  for (auto* line : section.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (line->objectName().startsWith(u("Speaker"))) rows.append(line->objectName());
  }
  EXPECT_EQ(rows, (QStringList{u("Speaker 10"), u("Speaker 2")}));

  QMenu* menu = section.findChild<QWidget*>(u("Speaker 2"))->findChild<QToolButton*>()->menu();
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[1]->text(), u("Bob && Co"));
  menu->actions()[1]->trigger();
  EXPECT_EQ(argumentsOf(core_, "library_rename_speaker"), (std::vector<std::vector<std::string>>{{"m1", "Speaker 2", "Bob & Co"}}));

  core_.handlers().library_meeting_participants = [](const std::string&) { return std::string(); };
  model_->selected().reloadSpeakerSuggestionsAndParticipants();
  settle();
  EXPECT_FALSE(shown(&section, panel_)) << "no names read, nothing to assign";
}

TEST(RenameSuggestions, OffersMatchingKnownNamesButNeverTheLabelOrTheTypedName) {
  QList<SpeakerCount> speakers;
  for (const char* name : {"Speaker 1", "Speaker 10", "Me", "Ann", "Anna", "Speaker 12", "Bob", "Mehmet", "Eve"}) {
    speakers.append({u(name), 1});
  }
  struct Case {
    const char* typed;
    const char* label;
    QStringList offered;
  };
  const Case cases[] = {
      {"Speaker 1", "Speaker 1", {u("Speaker 10"), u("Speaker 12")}},
      {"", "Speaker 1", {u("Speaker 10"), u("Me"), u("Ann"), u("Anna"), u("Speaker 12"), u("Bob")}},
      {"", "Eve", {u("Speaker 1"), u("Speaker 10"), u("Me"), u("Ann"), u("Anna"), u("Speaker 12")}},
      {"ANN", "Speaker 1", {u("Anna")}},
      {"\u00A0ann\t", "Speaker 1", {u("Anna")}},
      {"me", "Me", {u("Mehmet")}},
      {"zed", "Speaker 1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(renameSuggestions(u(c.typed), speakers, u(c.label)), c.offered) << c.typed;
}

class RenameSheetTest : public test::DetailPanelTest {
 protected:
  void SetUp() override {
    core_.handlers().library_list_speakers = [] {
      return std::vector<SpeakerCountFfi>{{"Speaker 2", 3}, {"Ann", 2}, {"Annika", 1}};
    };
    model_->catalog().refreshCounts();
    select(test::listedMeeting("m1", "done"));
  }
  SpeakerRenameTarget target_{QUuid::createUuid(), u("m1"), u("Speaker 2")};
};

TEST_F(RenameSheetTest, OpensOnTheLabelAndOffersFollowTheTyping) {
  QWidget host;
  SpeakerRenameSheet sheet(*model_, target_, &host);
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet.width(), 340);
  EXPECT_EQ(sheet.findChild<QLabel*>(u("replaces"))->text(), u("Replaces \"Speaker 2\" across this transcript."));
  EXPECT_EQ(sheet.field()->text(), u("Speaker 2"));
  EXPECT_TRUE(sheet.offeredNames().isEmpty());

  sheet.field()->setText(u("ann"));
  QCoreApplication::processEvents();
  EXPECT_EQ(sheet.offeredNames(), (QStringList{u("Annika")}));
  auto* offer = sheet.findChild<QAbstractButton*>(u("Annika"));
  ASSERT_NE(offer, nullptr);
  offer->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(sheet.field()->text(), u("Annika"));
  EXPECT_EQ(sheet.findChild<QAbstractButton*>(u("Annika")), nullptr);
  EXPECT_EQ(core_.callCount("library_rename_speaker"), 0U) << "an offer only fills the field";
}

TEST_F(RenameSheetTest, RenamesTheTrimmedNameAndClosesAlsoWithoutOne) {
  for (const char* typed : {"  \u00A0", "Speaker 2", " Speaker 2\t"}) {
    SpeakerRenameSheet sheet(*model_, target_);
    sheet.show();
    sheet.field()->setText(u(typed));
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible()) << typed;
    EXPECT_EQ(sheet.result(), QDialog::Accepted) << typed;
  }
  EXPECT_EQ(core_.callCount("library_rename_speaker"), 0U) << "a blank or unchanged name renames nothing";

  SpeakerRenameSheet sheet(*model_, target_);
  sheet.show();
  sheet.field()->setText(u("\u00A0Ann Lee\t"));
  for (auto* button : sheet.findChildren<QPushButton*>()) {
    if (button->text() == u("Rename")) button->click();
  }
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(argumentsOf(core_, "library_rename_speaker"), (std::vector<std::vector<std::string>>{{"m1", "Speaker 2", "Ann Lee"}}));

  SpeakerRenameSheet cancelled(*model_, target_);
  cancelled.show();
  cancelled.field()->setText(u("Bob"));
  for (auto* button : cancelled.findChildren<QPushButton*>()) {
    if (button->text() == u("Cancel")) button->click();
  }
  EXPECT_FALSE(cancelled.isVisible());
  EXPECT_EQ(core_.callCount("library_rename_speaker"), 1U);
}

// Names as typed or pasted: an offered name with a line break reads on its one line as with a space, and a label
// of hundreds of characters ends in an ellipsis within the sheet rather than running past its edge.
TEST_F(RenameSheetTest, TypedNamesStayOnTheirLinesWithinTheSheet) {
  core_.handlers().library_list_speakers = [] {
    return std::vector<SpeakerCountFfi>{{"Mar<b>ia</b>\nKeller", 2}, {"Mar<b>ia</b> Keller", 1}};
  };
  model_->catalog().refreshCounts();
  SpeakerRenameSheet sheet(*model_, {QUuid::createUuid(), u("m1"), u("Speaker &amp; ") + QString(400, QLatin1Char('y'))});
  sheet.show();
  sheet.field()->setText(u("mar"));
  QCoreApplication::processEvents();
  auto* broken = sheet.findChild<QAbstractButton*>(u("Mar<b>ia</b>\nKeller"));
  auto* spaced = sheet.findChild<QAbstractButton*>(u("Mar<b>ia</b> Keller"));
  ASSERT_TRUE(broken && spaced);
  ASSERT_TRUE(QTest::qWaitFor([&] { return broken->isVisible() && spaced->isVisible(); }, 5000));
  // Past the dot, whose colour is each name's own.
  const auto name = [](QAbstractButton* offer) {
    const QImage row = offer->grab().toImage();
    return row.copy(QRect(20, 0, row.width() - 20, row.height()));
  };
  EXPECT_TRUE(name(broken) == name(spaced));

  const QLabel* replaces = sheet.findChild<QLabel*>(u("replaces"));
  EXPECT_TRUE(replaces->text().startsWith(u("Replaces \"Speaker &amp; yyy")));
  EXPECT_TRUE(replaces->text().endsWith(u("\u2026")));
  EXPECT_LE(replaces->fontMetrics().boundingRect(QRect(0, 0, replaces->width(), 1 << 20), Qt::TextWordWrap, replaces->text()).width(),
            replaces->width());
}

}  // namespace
}  // namespace minutari::app
