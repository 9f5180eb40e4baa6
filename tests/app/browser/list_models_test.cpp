// The library window's list models follow their lists row by row under Qt's model checker: rows that stay keep
// their persistent indexes (so a view keeps its selection and scroll position), and a row whose text changed is
// announced. The sidebar's sections follow the catalogue in the same way.
#include "app/browser/BookmarkListModel.h"
#include "app/browser/MeetingListModel.h"
#include "app/browser/SearchResultsModel.h"
#include "app/browser/SidebarModel.h"
#include "app/support/UserDefaults.h"
#include "tests/app/library/LibraryModelFixture.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace minutari::app::test {
namespace {

// A list as the test gives it: each row's key and shown text.
using Rows = std::vector<std::pair<std::string, std::string>>;

struct Step {
  const char* name;
  Rows rows;
};

// Watches a list model, or the rows of one parent of a tree model, while its list changes, with Qt's model checker
// stopping the run at any inconsistency.
class RowWatch {
 public:
  using KeyOf = std::function<QString(const QModelIndex&)>;

  RowWatch(QAbstractItemModel& model, KeyOf keyOf, const QModelIndex& parent = {})
      : model_(model), keyOf_(std::move(keyOf)), parent_(parent), resets_(&model, &QAbstractItemModel::modelAboutToBeReset) {
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                       if (topLeft.parent() != parent_) return;
                       for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                         announced_.insert(keyOf_(model_.index(row, 0, parent_)));
                       }
                     });
  }

  // Runs `change`, after which the model must list `expected` in order.
  void expectFollows(const std::function<void()>& change, const Rows& expected, const std::string& step) {
    std::map<std::string, QPersistentModelIndex> held;
    std::map<std::string, std::string> textBefore;
    for (int row = 0; row < model_.rowCount(parent_); ++row) {
      const QModelIndex index = model_.index(row, 0, parent_);
      held.emplace(keyOf_(index).toStdString(), index);
      textBefore.emplace(keyOf_(index).toStdString(), index.data().toString().toStdString());
    }
    announced_.clear();

    change();

    Rows listed;
    for (int row = 0; row < model_.rowCount(parent_); ++row) {
      const QModelIndex index = model_.index(row, 0, parent_);
      listed.emplace_back(keyOf_(index).toStdString(), index.data().toString().toStdString());
    }
    EXPECT_EQ(listed, expected) << step;
    EXPECT_EQ(resets_.count(), 0) << step;
    for (const auto& [key, index] : held) {
      const bool stays = std::ranges::any_of(expected, [&](const auto& row) { return row.first == key; });
      EXPECT_EQ(index.isValid(), stays) << step << ": " << key;
      if (stays && index.isValid()) {
        EXPECT_EQ(keyOf_(index).toStdString(), key) << step << ": the held index moved with its row";
      }
    }
    for (const auto& [key, text] : expected) {
      const auto before = textBefore.find(key);
      if (before != textBefore.end() && before->second != text) {
        EXPECT_TRUE(announced_.contains(QString::fromStdString(key))) << step << ": change of " << key << " not announced";
      }
    }
  }

 private:
  QAbstractItemModel& model_;
  KeyOf keyOf_;
  QPersistentModelIndex parent_;
  QSignalSpy resets_;
  QSet<QString> announced_;
  QAbstractItemModelTester checker_{&model_, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

class ListModels : public LibraryModelTest {
 protected:
  void SetUp() override {
    model_->search().setQuietDelay([](std::chrono::milliseconds, std::function<void()>) {});
  }
};

// One table for the meetings and the bookmarks: rows inserted above and below, removed from the middle and the
// end, reordered, changed in place, and all of it at once.
const Step listSteps[] = {
    {"first list", {{"1", "Alpha"}, {"2", "Beta"}, {"3", "Gamma"}}},
    {"inserted above", {{"4", "Delta"}, {"1", "Alpha"}, {"2", "Beta"}, {"3", "Gamma"}}},
    {"removed from the middle and the end", {{"4", "Delta"}, {"2", "Beta"}}},
    {"reordered, one added below", {{"2", "Beta"}, {"4", "Delta"}, {"5", "Epsilon"}}},
    {"changed in place", {{"2", "Beta"}, {"4", "Delta renamed"}, {"5", "Epsilon"}}},
    {"everything at once", {{"6", "Phi"}, {"5", "Epsilon 2"}, {"7", "Eta"}, {"2", "Beta"}}},
};

TEST_F(ListModels, MeetingRowsFollowTheListRowByRow) {
  std::vector<MeetingFfi> listed;
  core_.handlers().library_list_meetings = [&](int64_t) { return listed; };
  MeetingListModel meetings(model_->list());
  RowWatch watch(meetings, [](const QModelIndex& index) { return index.data(MeetingListModel::idRole).toString(); });
  const auto show = [&](const Rows& rows) {
    listed.clear();
    for (const auto& [id, title] : rows) listed.push_back(doneMeeting(id.c_str(), title.c_str()));
    model_->refreshMeetings();
  };
  for (const Step& step : listSteps) watch.expectFollows([&] { show(step.rows); }, step.rows, step.name);
  watch.expectFollows([&] { show({}); }, {}, "emptied");
}

TEST_F(ListModels, BookmarkRowsFollowTheListAndTheSearchTextRowByRow) {
  std::vector<BookmarkFfi> listed;
  core_.handlers().library_list_bookmarks = [&](int64_t, int64_t) { return listed; };
  BookmarkListModel bookmarks(model_->list(), model_->search());
  RowWatch watch(bookmarks, [](const QModelIndex& index) {
    return QString::number(index.data(BookmarkListModel::idRole).toLongLong());
  });
  const auto show = [&](const Rows& rows) {
    listed.clear();
    for (const auto& [id, quote] : rows) {
      listed.push_back({.id = std::stoll(id), .meeting_id = "m", .segment_id = 0, .start_ms = 0, .char_start = -1,
                        .char_end = -1, .speaker = "", .quote = quote, .note = "", .folder_id = 0,
                        .created_at = 0, .meeting_title = "Meeting"});
    }
    model_->list().refreshBookmarks();
  };
  for (const Step& step : listSteps) watch.expectFollows([&] { show(step.rows); }, step.rows, step.name);
  const Rows& last = listSteps[std::size(listSteps) - 1].rows;
  watch.expectFollows([&] { model_->search().setSearchQuery(QStringLiteral(" PH")); }, {{"6", "Phi"}},
                      "narrowed by the search text");
  watch.expectFollows([&] { model_->search().setSearchQuery(QString()); }, last, "the search text cleared");
}

TEST_F(ListModels, SearchResultRowsFollowTheResultsRowByRow) {
  for (const char* id : {"m1", "m2", "m3"}) {
    core_.addMeeting(doneMeeting(id, ("Meeting " + std::string(id)).c_str()));
  }
  std::vector<SearchHitFfi> hits;
  core_.handlers().library_search = [&](const std::string&, int64_t) { return hits; };
  SearchResultsModel results(model_->search());
  RowWatch watch(results, [](const QModelIndex& index) {
    const QVariant hit = index.data(SearchResultsModel::hitIDRole);
    return index.data(SearchResultsModel::meetingIDRole).toString() + QLatin1Char('/') +
           (hit.isValid() ? QString::number(hit.toLongLong()) : QStringLiteral("header"));
  });
  const auto hit = [](const char* meetingID, int64_t segmentID, const char* snippet) {
    return SearchHitFfi{meetingID, segmentID, 0, 100, "", snippet, snippet};
  };
  const std::pair<std::vector<SearchHitFfi>, Step> steps[] = {
      {{hit("m1", 1, "one"), hit("m2", 2, "two"), hit("m1", 3, "three")},
       {"first results",
        {{"m1/header", "Meeting m1"}, {"m1/1", "one"}, {"m1/3", "three"}, {"m2/header", "Meeting m2"}, {"m2/2", "two"}}}},
      {{hit("m2", 2, "two"), hit("m1", 1, "one"), hit("m1", 3, "three")},
       {"the groups swapped",
        {{"m2/header", "Meeting m2"}, {"m2/2", "two"}, {"m1/header", "Meeting m1"}, {"m1/1", "one"}, {"m1/3", "three"}}}},
      {{hit("m2", 2, "two"), hit("m2", 4, "four"), hit("m3", 5, "five")},
       {"a group gone, a hit and a group added",
        {{"m2/header", "Meeting m2"}, {"m2/2", "two"}, {"m2/4", "four"}, {"m3/header", "Meeting m3"}, {"m3/5", "five"}}}},
      {{hit("m2", 2, "two"), hit("m2", 4, "four again"), hit("m3", 5, "five")},
       {"a snippet changed",
        {{"m2/header", "Meeting m2"}, {"m2/2", "two"}, {"m2/4", "four again"}, {"m3/header", "Meeting m3"}, {"m3/5", "five"}}}},
      {{}, {"nothing found", {}}},
  };
  for (const auto& [found, step] : steps) {
    watch.expectFollows(
        [&] {
          hits = found;
          model_->search().setSearchQuery(QStringLiteral("query"));
          model_->search().runSearch();
        },
        step.rows, step.name);
  }
}

// The sidebar over the catalogue of the stand-in core, with preferences of its own.
class SidebarSections : public ListModels {
 protected:
  void show(const Rows& rows) {
    folders.clear();
    for (const auto& [id, name] : rows) folders.push_back({std::stoll(id), name, 0});
    model_->catalog().refreshAllFolders();
    QCoreApplication::processEvents();
  }

  std::vector<FolderFfi> folders;
  QTemporaryDir home;
  UserDefaults defaults{home.filePath(QStringLiteral("defaults.ini"))};
  std::unique_ptr<SidebarModel> sidebar;

  void SetUp() override {
    ListModels::SetUp();
    core_.handlers().library_list_folders = [this] { return folders; };
    sidebar = std::make_unique<SidebarModel>(model_->catalog(), defaults, SidebarModel::Filing{});
  }
};

TEST_F(SidebarSections, FolderRowsFollowTheCatalogueRowByRow) {
  RowWatch watch(*sidebar, [](const QModelIndex& index) {
    return QString::number(index.data(SidebarModel::folderIDRole).toLongLong());
  }, sidebar->sectionIndex(SidebarModel::Section::folders));
  for (const Step& step : listSteps) watch.expectFollows([&] { show(step.rows); }, step.rows, step.name);
  watch.expectFollows([&] { show({}); }, {}, "emptied");
}

// A badge that changes and a folder that comes change only their rows: the view's selection and current row
// stay where they were.
TEST_F(SidebarSections, SelectionAndCurrentRowOutlastACountChangeAndANewFolder) {
  int64_t filed = 1;
  core_.handlers().library_folder_counts = [&] { return std::vector<FolderCountFfi>{{1, filed}, {0, 2}}; };
  show({{"1", "Plans"}});
  model_->catalog().refreshCounts();
  QCoreApplication::processEvents();
  const QAbstractItemModelTester checker(sidebar.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QItemSelectionModel selection(sidebar.get());
  const QPersistentModelIndex plans = sidebar->indexOf(LibraryFilter::folder(1));
  ASSERT_EQ(plans.data(SidebarModel::countRole).toLongLong(), 1);
  selection.setCurrentIndex(plans, QItemSelectionModel::ClearAndSelect);
  QSignalSpy resets(sidebar.get(), &QAbstractItemModel::modelAboutToBeReset);
  QSignalSpy changed(sidebar.get(), &QAbstractItemModel::dataChanged);

  filed = 4;
  model_->catalog().refreshCounts();
  QCoreApplication::processEvents();
  EXPECT_EQ(plans.data(SidebarModel::countRole).toLongLong(), 4);
  const auto announced = [&](const QModelIndex& row) {
    return std::ranges::any_of(changed, [&](const QList<QVariant>& signal) {
      const QModelIndex first = signal[0].toModelIndex();
      const QModelIndex last = signal[1].toModelIndex();
      return first.parent() == row.parent() && first.row() <= row.row() && row.row() <= last.row();
    });
  };
  EXPECT_TRUE(announced(plans));
  EXPECT_TRUE(announced(sidebar->indexOf(LibraryFilter::all())));
  EXPECT_FALSE(announced(sidebar->indexOf(LibraryFilter::allBookmarks()))) << "an unchanged badge is left alone";

  show({{"2", "Budget"}, {"1", "Plans"}});
  EXPECT_EQ(sidebar->indexOf(LibraryFilter::folder(2)).row(), 0);
  EXPECT_EQ(plans.row(), 1);
  EXPECT_EQ(selection.currentIndex(), QModelIndex(plans));
  EXPECT_EQ(selection.selectedIndexes(), QModelIndexList{plans});
  EXPECT_EQ(resets.count(), 0);
}

}  // namespace
}  // namespace minutari::app::test
