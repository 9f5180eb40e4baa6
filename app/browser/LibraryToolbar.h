#pragma once

#include <QToolBar>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace minutari::app {

class LibraryModel;

// The library window's toolbar, icons only: the sidebar toggle, the search field, import, export,
// view options and refresh. The field and the model's search query follow each other; Return searches,
// Ctrl+F anywhere in the window leads to the field, Down leaves it for the results and Escape empties it.
// While the field holds text, a line beside it says what the search covers, and from a bookmarks view a
// button searches all meetings instead.
class LibraryToolbar : public QToolBar {
 public:
  struct Actions {
    std::function<void()> toggleSidebar;
    std::function<void()> importRecording;
    std::function<void()> importBundle;
    std::function<void()> exportBundle;
    std::function<void()> refresh;
    // Gives the focus to the list the window shows, the search results while searching.
    std::function<void()> enterShownList;
  };

  LibraryToolbar(LibraryModel& model, Actions actions, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  // Hidden while there is nothing to say (see showSearchScope).
  QLabel* searchScope() const { return scope_; }
  QToolButton* searchAllMeetings() const { return searchAll_; }
  QMenu* viewMenu() const { return viewMenu_; }
  QMenu* importMenu() const { return importMenu_; }
  QToolButton* button(const QString& objectName) const;
  // Rebuilds the view-options menu from the model, as every time it opens.
  void rebuildViewMenu();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void takeTypedQuery(const QString& text);
  void showSearchScope();
  QToolButton* addButton(const QString& id, const QString& label, const QString& toolTip, const QString& symbol,
                         const QString& accessibleName);

  LibraryModel& model_;
  Actions actions_;
  QLineEdit* search_;
  QLabel* scope_;
  QToolButton* searchAll_;
  QAction* scopeItem_;
  QAction* searchAllItem_;
  QMenu* importMenu_;
  QMenu* viewMenu_;
};

}  // namespace minutari::app
