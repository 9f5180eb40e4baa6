// The tags panel and the banner of suggested tags and folder, over the library model and the stand-in core.
#include "app/detail/CategorySuggestionsBanner.h"
#include "app/detail/PanelStyle.h"
#include "app/detail/TagsPanel.h"
#include "app/recording/RecordingController.h"
#include "tests/app/detail/DetailPanelFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <set>

namespace minutari::app {
namespace {

class TagsPanelTest : public test::DetailPanelTest {
 protected:
  void SetUp() override {
    auto& h = core_.handlers();
    h.library_list_tags_for_meeting = [this](const std::string&) {
      std::vector<TagFfi> tags;
      for (const auto& [id, name] : tags_) tags.push_back({id, name});
      return tags;
    };
    h.library_add_tag = [this](const std::string&, const std::string& name) {
      if (refuse_) return CoreResult{"database is locked", false};
      const auto known = std::ranges::find_if(tags_, [&](const auto& tag) { return tag.second == name; });
      if (known == tags_.end()) tags_.emplace(static_cast<int64_t>(tags_.size()) + 10, name);
      return CoreResult{"", true};
    };
    h.library_remove_tag = [this](const std::string&, int64_t id) {
      if (refuse_) return CoreResult{"database is locked", false};
      tags_.erase(id);
      return CoreResult{"", true};
    };
    tags_ = {{1, "budget"}};
    select(test::listedMeeting("m1", "done"));
  }

  QList<CapsuleButton*> capsules() const { return panel_.findChildren<CapsuleButton*>(); }
  void submit(const QString& typed) {
    panel_.field()->setText(typed);
    QTest::keyClick(panel_.field(), Qt::Key_Return);
    settle();
  }

  std::map<int64_t, std::string> tags_;
  bool refuse_ = false;
  TagsPanel panel_{*model_};
};

TEST_F(TagsPanelTest, TagsShowInTheOrderOfTheLanguageIgnoringCase) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  tags_ = {{1, "Phobos"}, {2, "HR"}, {3, "branding"}, {4, "Deimos"}, {5, "émail"}, {6, "tag 10"}, {7, "tag 9"}};
  core_.handlers().library_list_tags = [this] {
    std::vector<TagFfi> tags;
    for (const auto& [id, name] : tags_) tags.push_back({id, name});
    return tags;
  };
  model_->selected().refreshTagsFor(QStringLiteral("m1"));
  model_->catalog().refreshAllTags();
  settle();
  const QStringList expected{QStringLiteral("branding"), QStringLiteral("Deimos"), QStringLiteral("émail"),
                             QStringLiteral("HR"),       QStringLiteral("Phobos"), QStringLiteral("tag 9"),
                             QStringLiteral("tag 10")};
  QStringList shown;
  for (const CapsuleButton* capsule : capsules()) shown.append(capsule->text());
  EXPECT_EQ(shown, expected);
  QStringList all;
  for (const Tag& tag : model_->catalog().allTags()) all.append(tag.name);
  EXPECT_EQ(all, expected);
  QLocale::setDefault(before);
}

TEST_F(TagsPanelTest, AddsTheTrimmedNameAndKeepsWhatWasNotTaken) {
  ASSERT_EQ(capsules().size(), 1);
  EXPECT_EQ(capsules()[0]->text(), QStringLiteral("budget"));
  // What a click on it does is drawn as a cross; a screen reader says it.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(capsules()[0])->text(QAccessible::Name), QStringLiteral("Remove tag budget"));

  submit(QStringLiteral("  \t "));
  EXPECT_EQ(panel_.field()->text(), QStringLiteral("  \t "));
  EXPECT_EQ(core_.callCount("library_add_tag"), 0U);

  const auto allTagReads = core_.callCount("library_list_tags");
  const auto countReads = core_.callCount("library_tag_counts");
  submit(QStringLiteral(" \tQ3  plan\t "));
  EXPECT_EQ(test::argumentsOf(core_, "library_add_tag").back().back(), "Q3  plan");
  EXPECT_TRUE(panel_.field()->text().isEmpty());
  EXPECT_EQ(capsules().size(), 2);
  EXPECT_GT(core_.callCount("library_list_tags"), allTagReads) << "the sidebar's tags are read again";
  EXPECT_GT(core_.callCount("library_tag_counts"), countReads) << "and their counts";

  submit(QStringLiteral("budget"));
  EXPECT_TRUE(panel_.field()->text().isEmpty()) << "a tag the meeting has is taken, once";
  EXPECT_EQ(capsules().size(), 2);

  refuse_ = true;
  submit(QStringLiteral("refused"));
  EXPECT_EQ(panel_.field()->text(), QStringLiteral("refused"));
  EXPECT_EQ(capsules().size(), 2);
}

TEST_F(TagsPanelTest, AClickAnywhereOnACapsuleRemovesItsTagUnlessTheCoreRefuses) {
  submit(QStringLiteral("Q3 & beyond"));
  ASSERT_EQ(capsules().size(), 2);
  EXPECT_EQ(capsules()[1]->text(), QStringLiteral("Q3 & beyond"));

  refuse_ = true;
  QTest::mouseClick(capsules()[0], Qt::LeftButton, {}, QPoint(8, capsules()[0]->height() / 2));
  settle();
  EXPECT_EQ(capsules().size(), 2);

  refuse_ = false;
  const auto allTagReads = core_.callCount("library_list_tags");
  const auto countReads = core_.callCount("library_tag_counts");
  QTest::mouseClick(capsules()[0], Qt::LeftButton, {}, QPoint(8, capsules()[0]->height() / 2));
  settle();
  EXPECT_GT(core_.callCount("library_tag_counts"), countReads);
  EXPECT_EQ(test::argumentsOf(core_, "library_remove_tag").back(), (std::vector<std::string>{"m1", "1"}));
  ASSERT_EQ(capsules().size(), 1);
  EXPECT_EQ(capsules()[0]->text(), QStringLiteral("Q3 & beyond"));
  EXPECT_GT(core_.callCount("library_list_tags"), allTagReads);
}

// A capsule takes the width its name needs; only a row without that room shortens a long name, and never a
// short one such as "ops".
TEST_F(TagsPanelTest, CapsulesShowTheirWholeNameUnlessTheRowLacksRoom) {
  tags_ = {{1, "ops"}, {2, "qa"}, {3, "quarterly planning and the partners"}};
  model_->selected().refreshTagsFor(QStringLiteral("m1"));
  settle();
  ASSERT_EQ(capsules().size(), 3);
  const auto shownNames = [this] {
    QStringList shown;
    for (const CapsuleButton* capsule : capsules()) shown.append(capsule->shownText());
    return shown;
  };
  panel_.resize(panel_.sizeHint().width() + 330, panel_.sizeHint().height());
  panel_.show();
  EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("ops"), QStringLiteral("qa"),
                                       QStringLiteral("quarterly planning and the partners")}));
  for (const CapsuleButton* capsule : capsules()) {
    EXPECT_EQ(capsule->width(), capsule->sizeHint().width()) << capsule->text().toStdString();
  }

  panel_.resize(panel_.minimumSizeHint().width(), panel_.height());
  const QStringList narrow = shownNames();
  EXPECT_EQ(narrow.mid(0, 2), (QStringList{QStringLiteral("ops"), QStringLiteral("qa")}));
  EXPECT_TRUE(narrow.at(2).startsWith(QStringLiteral("qu")) && narrow.at(2).endsWith(QStringLiteral("\u2026")))
      << narrow.at(2).toStdString();
  EXPECT_LE(capsules().at(2)->geometry().right(), panel_.width());
}

class CategoryBannerTest : public test::DetailPanelTest {
 protected:
  void show(std::vector<CategorySuggestionFfi> suggestions) {
    core_.handlers().library_list_category_suggestions = [suggestions](const std::string&) { return suggestions; };
    if (model_->list().selectedMeetingID()) {
      model_->selected().refreshCategorySuggestions(QStringLiteral("m1"));
      settle();
    } else {
      select(test::listedMeeting("m1", "done"));
    }
  }
  QWidget* row(int64_t id) const { return banner_.findChild<QWidget*>(QStringLiteral("suggestion-%1").arg(id)); }

  CategoryBannerTest() { core_.handlers().library_accept_category_suggestion = [](int64_t) { return CoreResult{"", true}; }; }
  RecordingController recording_;
  CategorySuggestionsBanner banner_{*model_, recording_};
};

TEST_F(CategoryBannerTest, RowsSayWhatIsNewAndWhatKind) {
  show({{1, "m1", "tag", 0, "roadmap", 0.9F},
        {2, "m1", "tag", -1, "hiring & onboarding", 0.5F},
        {3, "m1", "tag", 12, "budget", 0.5F},
        {4, "m1", "label", 3, "odd kind", 0.5F},
        {5, "m1", "folder", 0, "Planning", 0.5F}});
  EXPECT_FALSE(banner_.isHidden());
  EXPECT_TRUE(shown(banner_.applyAllButton(), banner_));
  const std::tuple<int64_t, bool, const char*> rows[] = {
      {1, true, "tagIcon"}, {2, true, "tagIcon"}, {3, false, "tagIcon"}, {4, false, "tagIcon"}, {5, true, "folderIcon"}};
  for (const auto& [id, isNew, icon] : rows) {
    QWidget* line = row(id);
    ASSERT_NE(line, nullptr) << id;
    EXPECT_EQ(line->findChild<QLabel*>(QStringLiteral("newBadge")) != nullptr, isNew) << id;
    EXPECT_EQ(line->findChild<QPushButton*>(QStringLiteral("apply"))->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
              isNew ? QStringLiteral("Create & apply") : QStringLiteral("Apply"))
        << id;
    EXPECT_NE(line->findChild<QLabel*>(QString::fromLatin1(icon)), nullptr) << id;
  }
  // The name gives way to the row's buttons where it has to; it is all there, for its lines and its tooltip.
  const auto names = row(2)->findChildren<ClampedLabel*>();
  EXPECT_TRUE(std::ranges::any_of(names, [](ClampedLabel* label) { return label->fullText() == QStringLiteral("hiring & onboarding"); }));
}

TEST_F(CategoryBannerTest, EachActionReachesTheModelWithItsOwnSuggestion) {
  show({{1, "m1", "tag", 0, "roadmap", 0.9F}});
  EXPECT_FALSE(shown(banner_.applyAllButton(), banner_)) << "one suggestion has no \"Apply all\"";

  show({{1, "m1", "tag", 0, "roadmap", 0.9F}, {2, "m1", "tag", 4, "budget", 0.5F}, {3, "m1", "folder", 2, "Plans", 0.5F}});
  ASSERT_TRUE(shown(banner_.applyAllButton(), banner_));
  row(2)->findChild<QPushButton*>(QStringLiteral("apply"))->click();
  row(3)->findChild<QToolButton*>(QStringLiteral("dismiss"))->click();
  EXPECT_EQ(test::argumentsOf(core_, "library_accept_category_suggestion"), (std::vector<std::vector<std::string>>{{"2"}}));
  EXPECT_EQ(test::argumentsOf(core_, "library_dismiss_category_suggestion"), (std::vector<std::vector<std::string>>{{"3"}}));

  banner_.applyAllButton()->click();
  EXPECT_EQ(core_.callCount("library_accept_category_suggestion"), 4U);

  core_.handlers().library_list_category_suggestions = [](const std::string&) { return std::vector<CategorySuggestionFfi>{}; };
  model_->selected().refreshCategorySuggestions(QStringLiteral("m1"));
  settle();
  EXPECT_TRUE(banner_.isHidden()) << "the last suggestion gone takes the banner with it";
}

}  // namespace
}  // namespace minutari::app
